/*
 * Runs the amount, integer and quantity fields inside a real active window and checks, step by
 * step, the text shown and the value stored. A typical test gives a field the binding of a local
 * Stored value, places the field in a Form, shows it, types, then moves the focus to the other
 * line. Two moments are checked apart: during typing the text stays as entered while the value
 * follows it, and on leaving the text is rewritten from the value. The Stored object has to be
 * declared before the Form, because the field keeps using the binding until the window is
 * destroyed. The last tests cover the bridge that lets an amount field edit a count of cents.
 */
#include "kit/EuroField.h"
#include "kit/FieldNote.h"
#include "kit/IntField.h"
#include "kit/QuantityField.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// A window holding one field and another line to move the focus to.
struct Form {
    // The layout is installed on the window, so adding the field makes the window its parent. That
    // is why tests create fields with a bare new and do not delete them: they go when the Form
    // goes out of scope.
    explicit Form(QWidget* field)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        other = new QLineEdit(&window);
        layout->addWidget(other);
    }

    QWidget window;
    // Owned by the window, like the field. Giving it the focus is how a test leaves the field.
    QLineEdit* other = nullptr;
};

// Plays the part of the data a field edits. Being an aggregate, Stored{7.0} sets the value and
// leaves the counter at 0, so the starting value does not count as a write.
template <typename T> struct Stored {
    T value{};
    // Counts calls of the binding's setter, even with an equal value. Tests that assign to value
    // directly imitate a change made elsewhere, which is not counted.
    int writes = 0;
    // Both functions capture this, so the object must stay at its address and outlive every field
    // that holds the binding.
    Binding<T> binding()
    {
        return {[this] { return value; },
            [this](const T& v) {
                value = v;
                ++writes;
            }};
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name. The helpers above the slots return bool so that the caller can wrap them
// in QVERIFY: a failure checked inside a helper would only leave the helper, and the test would
// carry on.
class TestNumericFields : public QObject {
    Q_OBJECT

    bool show(Form& form)
    {
        form.window.show();
        // A widget has the keyboard focus only while its window is active, so the tests wait for
        // activation before they touch the focus. The wait returns false when it times out.
        form.window.activateWindow();
        return QTest::qWaitForWindowActive(&form.window);
    }

    // In an active window the focus moves during the call, so the line left behind has already
    // handled its loss of focus on return and its text can be compared at once. With the Tab
    // reason a QLineEdit also selects its whole text, which matters to tests that go on typing at
    // the end.
    bool focus(QLineEdit* line)
    {
        line->setFocus(Qt::TabFocusReason);
        return line->hasFocus();
    }

    // Replaces the field's text by typing, as a person would after selecting everything.
    void retype(QLineEdit* line, const QString& typed)
    {
        // Emptying comes first as an edit of its own, so the field sees the empty text before the
        // new one. For an empty typed text, this is the whole edit.
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        // Key events carry ASCII only: the spaces of the locale come as a paste would bring them.
        const bool ascii = std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.unicode() < 128; });
        // Key by key, the field reads each prefix of the text, and a prefix may be stored before
        // the full text is refused. An insertion reaches it as a single change.
        if (ascii)
            QTest::keyClicks(line, typed);
        else
            line->insert(typed);
    }

private slots:
    // The field starts at 7, so a row that expects 7 describes a refused text, while V() stands
    // for no amount at all.
    void euroTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<double>>("whileTyping");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<std::optional<double>>("afterwards");
        using V = std::optional<double>;
        QTest::newRow("cleared") << "" << V() << "" << V();
        QTest::newRow("comma") << "12,50" << V(12.5) << "12,50" << V(12.5);
        QTest::newRow("point") << "12.50" << V(12.5) << "12,50" << V(12.5);
        QTest::newRow("one decimal") << "371,9" << V(371.9) << "371,90" << V(371.9);
        QTest::newRow("two zero decimals") << "51,00" << V(51) << "51,00" << V(51);
        QTest::newRow("space in thousands") << "1 234,56" << V(1234.56) << "1\u202F234,56" << V(1234.56);
        QTest::newRow("thousands without space") << "1234,5" << V(1234.5) << "1\u202F234,50" << V(1234.5);
        // The two kinds of no-break space are not ASCII, so this row and the next arrive in one
        // insertion. Both are read as group separators, and the shown text uses U+202F whichever
        // was entered.
        QTest::newRow("thousands as shown") << "1\u202F234,50" << V(1234.5) << "1\u202F234,50" << V(1234.5);
        QTest::newRow("no-break space in thousands") << "1\u00A0234,5" << V(1234.5) << "1\u202F234,50" << V(1234.5);
        QTest::newRow("millions") << "1234567,8" << V(1234567.8) << "1\u202F234\u202F567,80" << V(1234567.8);
        // When both marks occur, the last one is the decimal mark and the other only groups:
        // 1.234,56 and 1,234.56 both give 1234.56.
        QTest::newRow("point as thousands") << "1.234,56" << V(1234.56) << "1\u202F234,56" << V(1234.56);
        QTest::newRow("comma as thousands") << "1,234.56" << V(1234.56) << "1\u202F234,56" << V(1234.56);
        // A mark on its own is the decimal one, even before three digits: 1,234 is 1.234, not
        // 1234. An amount is rounded to cents already while typed, hence 1.23 in both value
        // columns.
        QTest::newRow("three decimals") << "1,234" << V(1.23) << "1,23" << V(1.23);
        // The double nearest to 1.005 lies slightly below it, and multiplying it by 100 gives
        // 100.49999999999999. Simple rounding of that product would give 1.00, so this row guards
        // the rounding of decimal halves.
        QTest::newRow("half a cent") << "1,005" << V(1.01) << "1,01" << V(1.01);
        // Text without a number counts as empty and replaces the 7, whereas letters after a number
        // are ignored, as the next row shows.
        QTest::newRow("letters") << "abc" << V() << "" << V();
        QTest::newRow("trailing letters") << "12abc" << V(12) << "12,00" << V(12);
        // Emptying the line has already stored no amount, so ending at 7 means that the refusal
        // puts the earlier value back, not merely that it skips a write.
        QTest::newRow("minus refused") << "-5" << V(7) << "7,00" << V(7);
        QTest::newRow("whole") << "200" << V(200) << "200,00" << V(200);
        QTest::newRow("zero") << "0" << V(0) << "0,00" << V(0);
    }

    void euroTyping()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<double>, whileTyping);
        QFETCH(QString, shown);
        QFETCH(std::optional<double>, afterwards);
        Stored<std::optional<double>> stored{7.0};
        auto* field = new EuroField(QStringLiteral("Prix"), stored.binding());
        Form form(field);
        QVERIFY(show(form));
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("7,00"));
        QVERIFY(focus(field->lineEdit()));
        retype(field->lineEdit(), typed);
        QCOMPARE(stored.value, whileTyping);
        // Compared before the focus moves: the text must still be exactly what was entered, even
        // where the value has been rounded.
        QCOMPARE(field->lineEdit()->text(), typed);
        QVERIFY(focus(form.other));
        QCOMPARE(field->lineEdit()->text(), shown);
        QCOMPARE(stored.value, afterwards);
    }

    // Unlike an amount, an integer is made from the digits of the text and the rest is dropped, so
    // 5,5 gives 55 and -42 gives 42. One value column is enough because leaving the field changes
    // only the text.
    void intTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("grouping");
        QTest::addColumn<std::optional<qint64>>("value");
        QTest::addColumn<QString>("shown");
        using V = std::optional<qint64>;
        QTest::newRow("cleared") << "" << false << V() << "";
        QTest::newRow("letters") << "abc" << false << V() << "";
        QTest::newRow("comma dropped") << "5,5" << false << V(55) << "55";
        QTest::newRow("space dropped, grouped") << "12 345" << true << V(12345) << "12\u202F345";
        QTest::newRow("space dropped, plain") << "12 345" << false << V(12345) << "12345";
        // Only the first nine digits count: 1234567890 gives 123456789. The tenth stays visible
        // until the focus leaves.
        QTest::newRow("ten digits, grouped") << "1234567890" << true << V(123456789) << "123\u202F456\u202F789";
        QTest::newRow("ten digits, plain") << "1234567890" << false << V(123456789) << "123456789";
        QTest::newRow("minus dropped") << "-42" << false << V(42) << "42";
    }

    void intTyping()
    {
        QFETCH(QString, typed);
        QFETCH(bool, grouping);
        QFETCH(std::optional<qint64>, value);
        QFETCH(QString, shown);
        Stored<std::optional<qint64>> stored{7};
        auto* field = new IntField(QStringLiteral("Kilométrage"), stored.binding(), grouping);
        Form form(field);
        QVERIFY(show(form));
        QVERIFY(focus(field->lineEdit()));
        retype(field->lineEdit(), typed);
        QCOMPARE(stored.value, value);
        QCOMPARE(field->lineEdit()->text(), typed);
        QVERIFY(focus(form.other));
        QCOMPARE(field->lineEdit()->text(), shown);
        // The same expectation as before leaving: rewriting the text must not alter the number.
        QCOMPARE(stored.value, value);
    }

    // A quantity reads as an amount does, without its rounding while typed; a refused text keeps the quantity stored
    // before and says why.
    void quantityTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("whileTyping");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("afterwards");
        // An empty refusal means that the text is accepted and the note stays hidden.
        QTest::addColumn<QString>("refusal");
        const QString none;
        // A quantity is a plain double with no absent state, so an empty or unreadable start gives
        // 0 and shows 0, where an amount would become empty.
        QTest::newRow("cleared is zero") << "" << 0.0 << "0" << 0.0 << none;
        QTest::newRow("letters are zero") << "abc" << 0.0 << "0" << 0.0 << none;
        QTest::newRow("half") << "1,5" << 1.5 << "1,5" << 1.5 << none;
        QTest::newRow("point alone") << "2.5" << 2.5 << "2,5" << 2.5 << none;
        QTest::newRow("three decimals") << "0,333" << 0.333 << "0,33" << 0.33 << none;
        // Group marks are understood when typed, but a quantity is shown without them.
        QTest::newRow("point groups, comma decimal") << "1.234,5" << 1234.5 << "1234,5" << 1234.5 << none;
        QTest::newRow("comma groups, point decimal") << "1,234.5" << 1234.5 << "1234,5" << 1234.5 << none;
        QTest::newRow("limit itself") << "1000000" << 1'000'000.0 << "1000000" << 1'000'000.0 << none;
        const QString beyond = QStringLiteral("Quantité refusée : plus de 1\u202F000\u202F000.");
        // The limit is inclusive, so the first seven digits, 1000000, are accepted on the way. The
        // eighth must bring back the 1 stored before typing began.
        QTest::newRow("one digit too many") << "10000000" << 1.0 << "1" << 1.0 << beyond;
        QTest::newRow("a half over the limit") << "1000000,5" << 1.0 << "1" << 1.0 << beyond;
        // Far more digits than a 64-bit integer can hold; the reason given must still be the
        // limit.
        QTest::newRow("thirty digits") << QString(30, u'9') << 1.0 << "1" << 1.0 << beyond;
        QTest::newRow("minus") << "-2" << 1.0 << "1" << 1.0
                               << QStringLiteral("Quantité refusée : pas de nombre négatif ici.");
        const QString unreadable = QStringLiteral("Quantité refusée : illisible (ex. 2,5).");
        // A repeated mark is not taken as grouping when no other mark follows to be the decimal
        // one, so 2.5.1 is refused rather than read as 251.
        QTest::newRow("points alone as groups") << "2.5.1" << 1.0 << "1" << 1.0 << unreadable;
        QTest::newRow("two decimal marks") << "1,5,2" << 1.0 << "1" << 1.0 << unreadable;
    }

    void quantityTyping()
    {
        QFETCH(QString, typed);
        QFETCH(double, whileTyping);
        QFETCH(QString, shown);
        QFETCH(double, afterwards);
        QFETCH(QString, refusal);
        Stored<double> stored{1.0};
        auto* field = new QuantityField(QStringLiteral("Qté"), stored.binding());
        field->setLimit(1'000'000);
        // The subject is the word that opens the refusal messages expected by the table.
        field->setSubject(QStringLiteral("Quantité"));
        Form form(field);
        QVERIFY(show(form));
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("1"));
        QCOMPARE(field->lineEdit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QVERIFY(focus(field->lineEdit()));
        retype(field->lineEdit(), typed);
        QCOMPARE(stored.value, whileTyping);
        QCOMPARE(field->lineEdit()->text(), typed);
        // isVisible is true only for a widget whose window is shown too, so this check depends on
        // the form being on screen.
        QCOMPARE(field->note()->isVisible(), !refusal.isEmpty());
        QCOMPARE(field->note()->label()->text(), refusal);
        QCOMPARE(field->lineEdit()->accessibleDescription(), refusal);
        QVERIFY(focus(form.other));
        QCOMPARE(field->lineEdit()->text(), shown);
        QCOMPARE(stored.value, afterwards);
        // Leaving restores the kept quantity in the text, but the reason must remain readable
        // beside it.
        QCOMPARE(field->note()->isVisible(), !refusal.isEmpty());
    }

    // At most two decimals, with no trailing zeros and no grouping: 1.0 gives 1, and a third gives
    // 0,33.
    void quantityFormat_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1.0 << "1";
        QTest::newRow("one and a half") << 1.5 << "1,5";
        QTest::newRow("one third") << 1.0 / 3 << "0,33";
        QTest::newRow("thousands not grouped") << 1234.5 << "1234,5";
    }

    void quantityFormat()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(QuantityField::format(value), text);
    }

    // An absent amount gives an empty text and zero gives 0,00, so the two can be told apart.
    // Negative numbers are formatted as well, although typing cannot produce them.
    void formatsOfTheOtherFields()
    {
        QCOMPARE(EuroField::format(std::nullopt), QString());
        QCOMPARE(EuroField::format(0), QStringLiteral("0,00"));
        QCOMPARE(EuroField::format(12.5), QStringLiteral("12,50"));
        QCOMPARE(EuroField::format(450), QStringLiteral("450,00"));
        QCOMPARE(EuroField::format(1234.5), QStringLiteral("1\u202F234,50"));
        // 0.125 is exact in binary and therefore a true tie. Halves go away from zero, giving 0,13
        // here and -0,13 for the negative, where rounding to even would give 0,12.
        QCOMPARE(EuroField::format(0.125), QStringLiteral("0,13"));
        QCOMPARE(EuroField::format(1.005), QStringLiteral("1,01"));
        QCOMPARE(EuroField::format(-0.125), QStringLiteral("-0,13"));
        QCOMPARE(IntField::format(std::nullopt, true), QString());
        QCOMPARE(IntField::format(12345, true), QStringLiteral("12\u202F345"));
        QCOMPARE(IntField::format(-12345, false), QStringLiteral("-12345"));
    }

    void lettersTypedStayUntilTheFocusLeaves()
    {
        Stored<std::optional<double>> stored{12.0};
        auto* field = new EuroField(QStringLiteral("Prix"), stored.binding());
        Form form(field);
        QVERIFY(show(form));
        QVERIFY(focus(field->lineEdit()));
        // Taking the focus by Tab selected the whole text. Moving to the end without selecting
        // makes the letters follow 12,00 instead of replacing it.
        field->lineEdit()->end(false);
        QTest::keyClicks(field->lineEdit(), QStringLiteral("xyz"));
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("12,00xyz"));
        QCOMPARE(stored.value, std::optional<double>(12));
        // The text 12,00xyz still reads as 12, and an unchanged value must not be written again,
        // neither here nor on leaving.
        QCOMPARE(stored.writes, 0);
        QVERIFY(focus(form.other));
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("12,00"));
        QCOMPARE(stored.writes, 0);
    }

    void valueChangedElsewhereReachesTheTextOnlyWhenNotEditing()
    {
        Stored<std::optional<double>> euro{1.0};
        auto* euroField = new EuroField(QStringLiteral("Prix"), euro.binding());
        Form form(euroField);
        QVERIFY(show(form));

        QVERIFY(focus(euroField->lineEdit()));
        // Set behind the field's back, then announced. With the focus in the line the text stays
        // at 1,00, and since nothing was typed, leaving takes over the 2 instead of writing the
        // old 1 back.
        euro.value = 2.0;
        euroField->boundValueChanged();
        QCOMPARE(euroField->lineEdit()->text(), QStringLiteral("1,00"));
        QVERIFY(focus(form.other));
        QCOMPARE(euroField->lineEdit()->text(), QStringLiteral("2,00"));

        // Without the focus, the announcement alone updates the text.
        euro.value = 3.5;
        euroField->boundValueChanged();
        QCOMPARE(euroField->lineEdit()->text(), QStringLiteral("3,50"));
    }

    // Each keystroke stays as typed, the amount following it; the two decimals come when the focus leaves.
    void typingIsNeverReformattedUnderTheCursor()
    {
        Stored<std::optional<double>> stored{std::nullopt};
        auto* field = new EuroField(QStringLiteral("Base HTVA"), stored.binding());
        Form form(field);
        QVERIFY(show(form));
        QVERIFY(focus(field->lineEdit()));
        const QList<std::pair<QString, double>> steps{{QStringLiteral("5"), 5}, {QStringLiteral("51"), 51},
            {QStringLiteral("51,"), 51}, {QStringLiteral("51,0"), 51}, {QStringLiteral("51,05"), 51.05}};
        for (const auto& [text, amount] : steps) {
            // Each step's text is the previous one plus one character, so only its last character
            // is typed. An unfinished text such as 51, must already read as 51.
            QTest::keyClick(field->lineEdit(), text.back().toLatin1());
            QCOMPARE(field->lineEdit()->text(), text);
            QCOMPARE(stored.value, std::optional<double>(amount));
        }
        retype(field->lineEdit(), QStringLiteral("1234,5"));
        QVERIFY(focus(form.other));
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("1\u202F234,50"));
        // The shown text reads back as the amount it shows.
        QVERIFY(focus(field->lineEdit()));
        // Drops the selection made by the Tab focus; otherwise Backspace would erase the whole
        // amount instead of its last zero.
        field->lineEdit()->end(false);
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("1\u202F234,5"));
        QCOMPARE(stored.value, std::optional<double>(1234.5));
    }

    // A refused text takes back what its first keystrokes stored and says why under the field; the note stays after
    // the field shows the stored amount again, and goes once an amount is typed or the amount changes elsewhere.
    void aRefusalIsTold()
    {
        Stored<std::optional<double>> stored{7.0};
        auto* field = new EuroField(QStringLiteral("Prix"), stored.binding());
        // The limit is given in cents: 100'000'000 is 1 000 000,00 euros.
        field->setLimitCents(100'000'000);
        Form form(field);
        QVERIFY(show(form));
        QVERIFY(!field->note()->isVisible());
        QVERIFY(focus(field->lineEdit()));
        // Exactly at the limit and therefore stored. The next key makes it 1000000,01, one cent
        // too many, and the value must return to 7 instead of staying at a million.
        retype(field->lineEdit(), QStringLiteral("1000000,0"));
        QCOMPARE(stored.value, std::optional<double>(1'000'000));
        QTest::keyClick(field->lineEdit(), '1');
        QCOMPARE(stored.value, std::optional<double>(7));
        const QString why = QStringLiteral("Montant refusé : plus de 1\u202F000\u202F000,00\u00A0€.");
        QVERIFY(field->note()->isVisible());
        QCOMPARE(field->note()->label()->text(), why);
        QCOMPARE(field->note()->accessibleName(), why);
        QCOMPARE(field->lineEdit()->accessibleDescription(), why);
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("1000000,01"));
        QVERIFY(focus(form.other));
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("7,00"));
        QVERIFY(field->note()->isVisible());

        QVERIFY(focus(field->lineEdit()));
        // Coming back to the field does not dismiss the note; an accepted amount does.
        QVERIFY(field->note()->isVisible());
        retype(field->lineEdit(), QStringLiteral("8"));
        QVERIFY(!field->note()->isVisible());
        QCOMPARE(field->lineEdit()->accessibleDescription(), QString());

        // The field was not left after the 8 was typed, yet the refusal falls back to 8 and not to
        // 7. The empty text passed through in between does not count as the value to keep.
        retype(field->lineEdit(), QStringLiteral("-8"));
        QCOMPARE(stored.value, std::optional<double>(8));
        QVERIFY(focus(form.other));
        QVERIFY(field->note()->isVisible());
        stored.value = 9.0;
        field->boundValueChanged();
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("9,00"));
        QVERIFY(!field->note()->isVisible());
    }

    // A refused text leaves the value the field took last, whether or not the field was left since it took it; the
    // numbers typed on the way to the refused text do not stay.
    void aRefusalKeepsTheValueTakenLast_data()
    {
        QTest::addColumn<QString>("field"); // "remise" (a quantity up to 100) or "montant"
        QTest::addColumn<QString>("accepted");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<bool>("leaveBetween");
        QTest::addColumn<double>("kept");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("refusal");
        const QString overHundred = QStringLiteral("Remise refusée : plus de 100.");
        const QString overMillion = QStringLiteral("Montant refusé : plus de 1\u202F000\u202F000,00\u00A0€.");
        const QString negative = QStringLiteral("Montant refusé : pas de montant négatif ici.");
        // Each case runs twice, because the value to fall back on must be the same whether it was
        // taken in this stay in the field or in an earlier one.
        for (const bool leave : {false, true}) {
            const char* how = leave ? "field left between" : "keyboard kept";
            // Typing 150 passes through 1 and 15, both under the limit and so acceptable by
            // themselves. The value kept must be 10, not 15.
            QTest::addRow("discount over 100, %s", how) << "remise"
                                                        << "10"
                                                        << "150" << leave << 10.0 << "10" << overHundred;
            QTest::addRow("discount unreadable, %s", how)
                << "remise"
                << "12,5"
                << "1,5,2" << leave << 12.5 << "12,5" << QStringLiteral("Remise refusée : illisible (ex. 2,5).");
            QTest::addRow("amount over the limit, %s", how) << "montant"
                                                            << "12,5"
                                                            << "1000000,01" << leave << 12.5 << "12,50" << overMillion;
            QTest::addRow("negative amount, %s", how) << "montant"
                                                      << "450"
                                                      << "-3" << leave << 450.0 << "450,00" << negative;
        }
    }

    void aRefusalKeepsTheValueTakenLast()
    {
        QFETCH(QString, field);
        QFETCH(QString, accepted);
        QFETCH(QString, refused);
        QFETCH(bool, leaveBetween);
        QFETCH(double, kept);
        QFETCH(QString, shown);
        QFETCH(QString, refusal);
        Stored<double> discount{0.0};
        Stored<std::optional<double>> amount{7.0};
        // The shared base lets the steps below run unchanged for both kinds of field.
        DecimalField* decimal = nullptr;
        if (field == u"remise") {
            auto* quantity = new QuantityField(QStringLiteral("Remise %"), discount.binding());
            quantity->setLimit(100);
            quantity->setSubject(QStringLiteral("Remise"));
            decimal = quantity;
        } else {
            auto* euro = new EuroField(QStringLiteral("Prix"), amount.binding());
            euro->setLimitCents(100'000'000);
            decimal = euro;
        }
        // An absent amount reads as -1, which no row expects, so losing the value fails the
        // comparison instead of passing unnoticed.
        const auto stored = [&] { return field == u"remise" ? discount.value : amount.value.value_or(-1); };
        Form form(decimal);
        QVERIFY(show(form));
        QLineEdit* line = decimal->lineEdit();
        QVERIFY(focus(line));
        retype(line, accepted);
        QCOMPARE(stored(), kept);
        if (leaveBetween) {
            QVERIFY(focus(form.other));
            QVERIFY(focus(line));
        }
        // Everything selected and typed over, key after key.
        line->selectAll();
        // No Backspace here, unlike retype: the first key replaces the selection, so the field
        // goes from the accepted text straight to the first character of the refused one.
        QTest::keyClicks(line, refused);
        QCOMPARE(line->text(), refused);
        QCOMPARE(stored(), kept);
        QCOMPARE(decimal->note()->label()->text(), refusal);
        QVERIFY(decimal->note()->isVisible());
        QVERIFY(focus(form.other));
        QCOMPARE(line->text(), shown);
        QCOMPARE(stored(), kept);
    }

    void intFieldFollowsItsValueWhenNotEditing()
    {
        Stored<std::optional<qint64>> stored{1};
        auto* field = new IntField(QStringLiteral("Année"), stored.binding(), false);
        Form form(field);
        QVERIFY(show(form));
        // Makes certain that the field is not being edited, since an announced change would
        // otherwise wait for the focus to leave.
        QVERIFY(focus(form.other));
        stored.value = 2026;
        field->boundValueChanged();
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("2026"));
        stored.value = std::nullopt;
        field->boundValueChanged();
        QCOMPARE(field->lineEdit()->text(), QString());
    }

    void quantityTextWaitsForTheFocusOrTheNextShowing()
    {
        Stored<double> stored{1.0};
        auto* field = new QuantityField(QStringLiteral("Qté"), stored.binding());
        Form form(field);
        QVERIFY(show(form));
        // Changed without calling boundValueChanged, so the field cannot know yet. Hiding and
        // showing it makes it read the value again.
        stored.value = 4.0;
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("1"));
        field->hide();
        field->show();
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("4"));
        stored.value = 5.0;
        // Entering the field does not refresh the text; leaving does, and shows 5 rather than
        // storing the outdated 4.
        QVERIFY(focus(field->lineEdit()));
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("4"));
        QVERIFY(focus(form.other));
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("5"));
    }

    void showingRoundsTheValueToWhatIsShown()
    {
        // Showing the field is enough to write the value: 1.234 becomes 1.23, so the stored amount
        // carries no decimals that the text does not show.
        Stored<std::optional<double>> stored{1.234};
        auto* field = new EuroField(QStringLiteral("Prix"), stored.binding());
        Form form(field);
        QVERIFY(show(form));
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("1,23"));
        QCOMPARE(stored.value, std::optional<double>(1.23));
    }

    // Values outside what can be typed, negative or longer than nine digits, may still come from
    // the data. They must be displayed whole, and passing through the field without typing must
    // leave them alone.
    void valuesTypingCannotGiveAreShownUnchanged()
    {
        Stored<std::optional<double>> negative{-5.0};
        Stored<std::optional<qint64>> large{1234567890};
        Stored<std::optional<qint64>> largeGrouped{1234567890};
        Stored<double> negativeQuantity{-1.5};
        auto* euroField = new EuroField(QStringLiteral("Prix"), negative.binding());
        auto* intField = new IntField(QStringLiteral("Nombre"), large.binding(), false);
        auto* groupedField = new IntField(QStringLiteral("Nombre"), largeGrouped.binding(), true);
        auto* quantityField = new QuantityField(QStringLiteral("Qté"), negativeQuantity.binding());
        // A Form takes a single widget, so the four fields share a container.
        auto* fields = new QWidget;
        auto* layout = new QVBoxLayout(fields);
        for (QWidget* field : std::initializer_list<QWidget*>{euroField, intField, groupedField, quantityField})
            layout->addWidget(field);
        Form form(fields);
        QVERIFY(show(form));
        QCOMPARE(euroField->lineEdit()->text(), QStringLiteral("-5,00"));
        QCOMPARE(intField->lineEdit()->text(), QStringLiteral("1234567890"));
        QCOMPARE(groupedField->lineEdit()->text(), QStringLiteral("1\u202F234\u202F567\u202F890"));
        QCOMPARE(quantityField->lineEdit()->text(), QStringLiteral("-1,5"));
        for (NumericField* field :
            std::initializer_list<NumericField*>{euroField, intField, groupedField, quantityField}) {
            QVERIFY(focus(field->lineEdit()));
            QVERIFY(focus(form.other));
        }
        // No counter can go below zero, so a sum of 0 proves that none of the four values was
        // written.
        QCOMPARE(negative.writes + large.writes + largeGrouped.writes + negativeQuantity.writes, 0);
        QCOMPARE(negative.value, std::optional<double>(-5));
        QCOMPARE(large.value, std::optional<qint64>(1234567890));
    }

    // euros() turns a binding of whole cents into one of optional euros: 999 cents are shown as
    // 9,99, and merely showing them writes nothing.
    void eurosBridge()
    {
        Stored<qint64> cents{999};
        auto* field = new EuroField(QStringLiteral("Prix"), euros(cents.binding()));
        Form form(field);
        QVERIFY(show(form));
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("9,99"));
        QCOMPARE(cents.writes, 0);

        QVERIFY(focus(field->lineEdit()));
        retype(field->lineEdit(), QStringLiteral("0,125"));
        QCOMPARE(cents.value, qint64(13)); // 12.5 cents, half away from zero
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("0,125"));
        QVERIFY(focus(form.other));
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("0,13"));
        QCOMPARE(cents.value, qint64(13));

        QVERIFY(focus(field->lineEdit()));
        // Cents have no absent state, so clearing stores 0 and the text comes back as 0,00. An
        // amount bound directly would stay empty.
        retype(field->lineEdit(), QString());
        QCOMPARE(cents.value, qint64(0));
        QVERIFY(focus(form.other));
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("0,00"));
    }

    void eurosBridgeRounding_data()
    {
        QTest::addColumn<std::optional<double>>("amount");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("absent") << std::optional<double>() << qint64(0);
        QTest::newRow("half cent up") << std::optional<double>(0.125) << qint64(13);
        QTest::newRow("negative half cent away from zero") << std::optional<double>(-0.125) << qint64(-13);
        QTest::newRow("whole") << std::optional<double>(1234.56) << qint64(123456);
        // 9.2e16 euros are 9.2e18 cents, just under the qint64 maximum of about 9.223e18.
        QTest::newRow("largest that fits") << std::optional<double>(9.2e16) << qint64(9200000000000000000);
    }

    void eurosBridgeRounding()
    {
        QFETCH(std::optional<double>, amount);
        QFETCH(qint64, cents);
        // Starts at 5 so that the row without an amount shows that 0 really is written.
        Stored<qint64> stored{5};
        euros(stored.binding()).set(amount);
        QCOMPARE(stored.value, cents);
    }

    void eurosBridgeIgnoresAmountsBeyondTheCentsRange()
    {
        Stored<qint64> cents{500};
        const Binding<std::optional<double>> amount = euros(cents.binding());
        // 1e17 euros would be 1e19 cents, more than a qint64 can hold. The setter drops such an
        // amount without writing, so the 500 cents still read as 5 euros.
        amount.set(1e17);
        amount.set(-1e17);
        QCOMPARE(cents.writes, 0);
        QCOMPARE(amount.get(), std::optional<double>(5));

        auto* field = new EuroField(QStringLiteral("Prix"), euros(cents.binding()));
        Form form(field);
        QVERIFY(show(form));
        QVERIFY(focus(field->lineEdit()));
        field->lineEdit()->selectAll();
        // Inserted in one change. Typed key by key, the shorter numbers on the way would fit and
        // be stored first.
        field->lineEdit()->insert(QString(25, u'9'));
        QCOMPARE(cents.value, qint64(500));
        QVERIFY(focus(form.other));
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("5,00"));
    }
};

// Supplies a main that creates the application object the widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestNumericFields)
#include "tst_NumericFields.moc"
