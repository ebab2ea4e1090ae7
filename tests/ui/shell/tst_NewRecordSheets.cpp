/*
 * Opens the sheet of a new record in the real window, closes it in one of several ways and counts
 * what is left. The data function crosses three kinds of record with four ways of closing, which
 * gives twelve rows. For each, the test opens the sheet through openNew(), waits for it with
 * openSheet(), may type in it or mark its record as sent, then closes it. The result is checked
 * twice: in the context, and in the database file after a save.
 */
#include "../clients/ClientScreens.h"

#include "accounting/SegmentedPicker.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/Sheet.h"
#include "model/Expense.h"
#include "model/Vehicle.h"
#include "platform/AppNotifications.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

enum class Kind { client, vehicle, expense };
// The three ways that end with Escape differ in what comes before it: nothing, a letter typed, or
// a hash set on the record.
enum class Closing { escape, done, typedThenEscape, sentThenEscape };

int countOf(ModelContext& context, Kind kind)
{
    switch (kind) {
    case Kind::client:
        return int(context.fetchCount<Client>());
    case Kind::vehicle:
        return int(context.fetchCount<Vehicle>());
    case Kind::expense:
        return int(context.fetchCount<Expense>());
    }
    // Reached only by a value outside the enumeration; -1 matches no expected count.
    return -1;
}

// Needs at least one record of the kind, as constLast() must not be called on an empty list. The
// test has compared the count with 1 before it comes here.
std::shared_ptr<SyncedRecord> lastOf(ModelContext& context, Kind kind)
{
    switch (kind) {
    case Kind::client:
        return context.fetch<Client>().constLast();
    case Kind::vehicle:
        return context.fetch<Vehicle>().constLast();
    case Kind::expense:
        return context.fetch<Expense>().constLast();
    }
    return nullptr;
}

// The object name of a text field of each sheet, where the changed case types.
QString fieldOf(Kind kind)
{
    switch (kind) {
    case Kind::client:
        return QStringLiteral("firstName");
    case Kind::vehicle:
        return QStringLiteral("brand");
    case Kind::expense:
        return QStringLiteral("supplier");
    }
    return {};
}

// A failed check returns from this helper alone: the test is marked as failed, but the caller goes
// on with its next statement.
void pressButton(QWidget& within, const QString& name)
{
    auto* button = within.findChild<QAbstractButton*>(name);
    QVERIFY2(button, qPrintable(name));
    // click() works on a hidden button too, so the wait is what shows that a user could have
    // pressed it.
    QTRY_VERIFY(button->isVisible());
    button->click();
}

// Opens the sheet of a new record as the user does, from the screen where it is offered.
void openNew(ContentView& view, ModelContext& context, Kind kind)
{
    switch (kind) {
    case Kind::client:
        AppNotifications::shared().post(AppNotifications::mervNewClient);
        return;
    case Kind::vehicle: {
        // A vehicle is added from its owner's page, so a client is stored first. The test counts
        // vehicles for this kind, so the owner does not disturb the figure.
        const auto owner = ClientScreens::addClient(context, QStringLiteral("Ann"), QStringLiteral("Aerts"));
        view.setSelectedClient(owner);
        view.setSection(AppSection::clients);
        pressButton(*view.detail(), QStringLiteral("addVehicle"));
        return;
    }
    case Kind::expense: {
        view.setSection(AppSection::accounting);
        auto* tabs = view.detail()->findChild<SegmentedPicker*>(QStringLiteral("tabPicker"));
        QVERIFY(tabs);
        // The segments share one object name, so the tab is found by its caption.
        for (QPushButton* segment : tabs->findChildren<QPushButton*>(QStringLiteral("segment"))) {
            if (segment->text() == QStringLiteral("Dépenses"))
                segment->click();
        }
        pressButton(*view.detail(), QStringLiteral("addExpense"));
        return;
    }
    }
}

Sheet* openSheet()
{
    // The result of the wait is dropped because the pointer tells enough: it holds what the last
    // look found, null when no sheet was modal.
    Sheet* sheet = nullptr;
    (void)QTest::qWaitFor([&sheet] {
        sheet = qobject_cast<Sheet*>(QApplication::activeModalWidget());
        return sheet && sheet->isVisible();
    });
    return sheet;
}

} // namespace

class TestNewRecordSheets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // The sheet of a new client, vehicle or expense stores the record as it opens; closed without a change, by
    // Escape or by "Terminé", even after a synchronisation sent it, it leaves nothing in the store nor in the lists
    // and figures read from it. A record typed in stays.
    void aRecordLeftUnchangedLeavesNothing_data()
    {
        // The last column is the number of records of the row's kind expected after closing.
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Closing>("closing");
        QTest::addColumn<int>("left");
        // The names stay plain C strings because addRow() formats them with %s.
        const QList<std::pair<const char*, Kind>> kinds{
            {"client", Kind::client}, {"vehicle", Kind::vehicle}, {"expense", Kind::expense}};
        for (const auto& [name, kind] : kinds) {
            QTest::addRow("%s, Escape", name) << kind << Closing::escape << 0;
            QTest::addRow("%s, Terminé", name) << kind << Closing::done << 0;
            QTest::addRow("%s, typed in", name) << kind << Closing::typedThenEscape << 1;
            QTest::addRow("%s, sent by a synchronisation, Escape", name) << kind << Closing::sentThenEscape << 0;
        }
    }
    void aRecordLeftUnchangedLeavesNothing()
    {
        QFETCH(Kind, kind);
        QFETCH(Closing, closing);
        QFETCH(int, left);
        ShellHarness s;
        ContentView& view = s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        openNew(view, *s.context, kind);
        Sheet* sheet = openSheet();
        QVERIFY(sheet);
        // The record is in the store while the sheet is still open, so a count of 0 later means
        // that closing took it out.
        QCOMPARE(countOf(*s.context, kind), 1);
        QVERIFY(QTest::qWaitForWindowActive(sheet));

        if (closing == Closing::typedThenEscape) {
            auto* field = sheet->findChild<QLineEdit*>(fieldOf(kind));
            QVERIFY(field);
            field->setFocus();
            QTest::keyClicks(field, QStringLiteral("A"));
        }
        // A synchronisation that sends the record notes it on the record; its content stays as it was.
        if (closing == Closing::sentThenEscape)
            lastOf(*s.context, kind)->setSyncedHash(QStringLiteral("a1b2c3"));
        // The pointer turns null if the sheet is deleted as it closes, so the wait below accepts a
        // deleted sheet as well as a hidden one without reading freed memory.
        QPointer<Sheet> open = sheet;
        if (closing == Closing::done)
            pressButton(*sheet, QStringLiteral("done"));
        else
            QTest::keyClick(sheet->focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!open || !open->isVisible());
        QCOMPARE(countOf(*s.context, kind), left);
        // The query below reads the file, so the context has to be saved first.
        QVERIFY(s.context->save().ok());
        const QString table = kind == Kind::client ? QStringLiteral("Client")
            : kind == Kind::vehicle                ? QStringLiteral("Vehicle")
                                                   : QStringLiteral("Expense");
        // The query's answer is compared as text, so the expected number is turned into text too.
        QCOMPARE(TestStore::sqlite(s.context->filePath(), QStringLiteral("SELECT count(*) FROM ") + table),
            QString::number(left));
    }
};

QTEST_MAIN(TestNewRecordSheets)
#include "tst_NewRecordSheets.moc"
