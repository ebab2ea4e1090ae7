#pragma once

#include "kit/EuroField.h"
#include "kit/FieldNote.h"
#include "platform/Money.h"
#include "platform/NumericEntry.h"

#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include <functional>
#include <optional>

// What a person types into an amount field that holds 7,00: the cents each text stores and the text the field shows
// once left. Every amount field reads them alike; they differ only in their limit and in what a blank stores.
namespace AmountTyping {

inline constexpr qint64 startCents = 700;

// The rows, once per field name; blankCents is what a blank stores (0 cents, or no amount where it may be absent).
inline void rows(qint64 limitCents, std::optional<qint64> blankCents, const QStringList& fields = {QString()})
{
    using Kind = NumericEntry::AmountReading::Kind;
    using Cents = std::optional<qint64>;
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Cents>("cents");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("refusal");
    for (const QString& field : fields) {
        const QByteArray prefix = field.isEmpty() ? QByteArray() : field.toUtf8() + ", ";
        const auto taken = [&](const char* name, const char* typed, qint64 cents) {
            QTest::addRow("%s%s", prefix.constData(), name)
                << field << QString::fromUtf8(typed) << Cents(cents) << Money::amount(cents) << QString();
        };
        const auto refused = [&](const char* name, const char* typed, Kind why) {
            QTest::addRow("%s%s", prefix.constData(), name)
                << field << QString::fromUtf8(typed) << Cents(startCents) << Money::amount(startCents)
                << EuroField::refusal(why, limitCents);
        };
        taken("point groups, comma decimal", "1.234,50", 123450);
        taken("comma groups, point decimal", "1,234.50", 123450);
        taken("space groups", "1 234,50", 123450);
        taken("point alone", "12.50", 1250);
        taken("one decimal", "371,9", 37190);
        taken("whole euros", "450", 45000);
        taken("half cent", "1,005", 101);
        taken("half cent over ten", "10,075", 1008);
        taken("half cent, odd cents", "12,345", 1235);
        taken("half cent, even cents", "4,445", 445);
        taken("half a cent alone", "0,005", 1);
        taken("just below the half", "1,00499", 100);
        QTest::addRow("%sblank", prefix.constData())
            << field << QString() << blankCents << (blankCents ? Money::amount(*blankCents) : QString()) << QString();
        refused("minus sign", "-12,3", Kind::negative);
        refused("thirty digits", "123456789012345678901234567890", Kind::beyondLimit);
        refused("points alone as groups", "1.234.567", Kind::unreadable);
        refused("two decimal marks", "1,234,5", Kind::unreadable);
        if (limitCents < 100'000'001)
            refused("a cent over the limit", "1000000,01", Kind::beyondLimit);
        else
            taken("a million and a cent", "1000000,01", 100'000'001);
    }
}

// Types the row's text into the field as a person does (everything selected and cleared, then key after key) and
// leaves for elsewhere; stored gives what the record holds. Checks what is stored and told while the text is in
// the field and once it is left.
inline void typeAndLeave(EuroField* field, QWidget* elsewhere, const std::function<std::optional<qint64>()>& stored)
{
    QFETCH(QString, typed);
    QFETCH(std::optional<qint64>, cents);
    QFETCH(QString, shown);
    QFETCH(QString, refusal);
    QLineEdit* line = field->lineEdit();
    QCOMPARE(stored(), std::optional<qint64>(startCents));
    line->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(line->hasFocus());
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, typed);
    QCOMPARE(line->text(), typed);
    QCOMPARE(stored(), cents);
    QCOMPARE(field->note()->isVisible(), !refusal.isEmpty());
    QCOMPARE(field->note()->label()->text(), refusal);
    elsewhere->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(elsewhere->hasFocus());
    QCOMPARE(line->text(), shown);
    QCOMPARE(stored(), cents);
    QCOMPARE(field->note()->isVisible(), !refusal.isEmpty());
}

} // namespace AmountTyping
