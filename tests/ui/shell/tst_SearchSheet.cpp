/*
 * Drives the search panel of the main window through simulated keys and clicks, and checks its
 * hits, its hint, what a screen reader hears and where the window ends up. Each test builds its
 * own fixture of two clients and one vehicle, shows the window and asks for the panel by
 * notification. Typing in the field refreshes the hits, and the rows and the chosen index follow
 * them. Opening a hit closes the panel and hands over to the section of that record, so the later
 * checks read the window instead of the panel. Whatever may settle through the event loop is
 * polled, not read once.
 */
#include "ScreenReader.h"
#include "ShellHarness.h"

#include "environment/Navigator.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/RecordListView.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Vehicle.h"
#include "platform/AppNotifications.h"
#include "queries/RecordListModel.h"
#include "queries/VehicleList.h"
#include "shell/SearchSheet.h"
#include "shell/Sidebar.h"
#include "vehicles/VehiclesView.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>

namespace {

// The records each test starts from. The shared pointers stay here so that a test can compare what
// the window selected with the very object it inserted.
struct Search {
    ShellHarness s;
    std::shared_ptr<Client> dubois;
    std::shared_ptr<Client> durand;
    std::shared_ptr<Vehicle> golf;

    Search()
    {
        dubois = std::make_shared<Client>();
        dubois->setFirstName(QStringLiteral("Anne"));
        dubois->setLastName(QStringLiteral("Dubois"));
        durand = std::make_shared<Client>();
        durand->setFirstName(QStringLiteral("Denis"));
        durand->setLastName(QStringLiteral("Durand"));
        golf = std::make_shared<Vehicle>();
        golf->setBrand(QStringLiteral("Volkswagen"));
        golf->setModel(QStringLiteral("Golf"));
        golf->setPlate(QStringLiteral("1-ABC-234"));
        // The vehicle is not inserted by itself: it reaches the store through its owner. That link
        // also makes it a hit for "du", which appears in neither its brand, its model nor its
        // plate.
        dubois->appendVehicle(golf);
        s.context->insert(dubois);
        s.context->insert(durand);
    }

    // Shows the window on the agenda, then posts the search notification and waits for the panel
    // to be visible. The agenda is the starting point because none of the records opened through
    // this method belong there, so a change of section proves that a hit was opened. Returns null
    // when no panel appears or it stays hidden until the wait times out, so callers check the
    // result before using it.
    SearchSheet* open()
    {
        ContentView& view = s.show();
        view.setSection(AppSection::agenda);
        AppNotifications::shared().post(AppNotifications::mervSearch);
        SearchSheet* sheet = view.searchSheet();
        return sheet && QTest::qWaitFor([sheet] { return sheet->isVisible(); }) ? sheet : nullptr;
    }
};

} // namespace

class TestSearchSheet : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so that every window is built with the fonts and the style
    // already in place.
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // It opens on an empty query with the typing hint and no rows; each keystroke searches again and highlights
    // the first row; ↓ and ↑ wrap; Return opens the highlighted record in its section and closes the panel.
    void typingChoosingAndOpening()
    {
        Search t;
        SearchSheet* sheet = t.open();
        QVERIFY(sheet);
        QCOMPARE(sheet->query(), QString());
        QVERIFY(sheet->hits().isEmpty());
        QVERIFY(sheet->hintText().startsWith(QStringLiteral("Tapez pour chercher")));
        // The single row is the hint itself: rows() counts it while hits() is empty, so the two
        // sizes agree only once something is found.
        QCOMPARE(sheet->rows()->count(), 1);

        QTest::keyClicks(sheet->field(), QStringLiteral("du"));
        QCOMPARE(sheet->hits().size(), 3); // both clients, and the Golf through its owner
        QCOMPARE(sheet->hintText(), QString());
        QCOMPARE(sheet->rows()->count(), 3);
        QCOMPARE(sheet->selected(), 0);
        // With three rows, Up from 0 wraps to 2 and Down from 2 wraps back to 0.
        QTest::keyClick(sheet->field(), Qt::Key_Up);
        QCOMPARE(sheet->selected(), 2);
        QTest::keyClick(sheet->field(), Qt::Key_Down);
        QCOMPARE(sheet->selected(), 0);
        QTest::keyClick(sheet->field(), Qt::Key_Down);
        QCOMPARE(sheet->selected(), 1);
        QVERIFY(sheet->rows()->item(1)->isSelected());

        // Key clicks add to the text already there, so the field is emptied first. "1abc" then
        // finds the plate 1-ABC-234 despite its dashes and capitals.
        sheet->field()->clear();
        QTest::keyClicks(sheet->field(), QStringLiteral("1abc"));
        QCOMPARE(sheet->selected(), 0);
        QCOMPARE(sheet->hits().size(), 1);
        // With a single hit, Down wraps from 0 onto 0.
        QTest::keyClick(sheet->field(), Qt::Key_Down);
        QCOMPARE(sheet->selected(), 0);

        // The panel is destroyed once it closes, and the guarded pointer turns null at that
        // moment. From here on the sheet pointer must not be used.
        QPointer<SearchSheet> guard(sheet);
        QTest::keyClick(sheet->field(), Qt::Key_Return);
        QTRY_VERIFY(!guard);
        QCOMPARE(t.s.view->section(), std::optional(AppSection::vehicles));
        // The vehicle is selected in the list of its section; the navigator holds none.
        QVERIFY(!t.s.view->navigator()->vehicle());
        QCOMPARE(qobject_cast<VehiclesView*>(t.s.view->detail())->selection(), t.golf);
    }

    // Assistive technology reads what the rows show: the hint while nothing is typed, then each hit's title with its
    // details and kind.
    void rowsReadAloud()
    {
        Search t;
        SearchSheet* sheet = t.open();
        QVERIFY(sheet);
        QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(sheet->rows());
        QVERIFY(rows);
        QCOMPARE(rows->childCount(), 1);
        QVERIFY(rows->child(0)->text(QAccessible::Name).startsWith(QStringLiteral("Tapez pour chercher")));

        QTest::keyClicks(sheet->field(), QStringLiteral("du"));
        // The interface obtained before typing still serves: its children go from the one hint row
        // to the three hits.
        QCOMPARE(rows->childCount(), 3);
        // The clients come before the vehicle, so the Golf is the last child. Its description
        // joins the owner and the kind with a comma; a client without details is described by its
        // kind alone.
        QCOMPARE(rows->child(2)->text(QAccessible::Name), QStringLiteral("Volkswagen Golf · 1-ABC-234"));
        QCOMPARE(rows->child(2)->text(QAccessible::Description), QStringLiteral("Anne Dubois, Véhicule"));
        QCOMPARE(rows->child(1)->text(QAccessible::Name), QStringLiteral("Denis Durand"));
        QCOMPARE(rows->child(1)->text(QAccessible::Description), QStringLiteral("Client"));
    }

    // Up and Down choose a hit while the keyboard stays in the field; the hit chosen, the one Return opens, is read
    // as the selected row.
    void theChosenHitIsRead()
    {
        Search t;
        SearchSheet* sheet = t.open();
        QVERIFY(sheet);
        QTest::keyClicks(sheet->field(), QStringLiteral("du"));
        QCOMPARE(sheet->hits().size(), 3);

        // Typing leaves the index at 0, so the steps visit 1, 0, 2 and 0; the third and fourth
        // wrap around the ends.
        const QList<QPair<Qt::Key, QString>> steps{{Qt::Key_Down, "Denis Durand"}, {Qt::Key_Up, "Anne Dubois"},
            {Qt::Key_Up, "Volkswagen Golf · 1-ABC-234"}, {Qt::Key_Down, "Anne Dubois"}};
        for (const auto& [key, heard] : steps) {
            QTest::keyClick(sheet->field(), key);
            const ScreenReader::Read read = ScreenReader::row(sheet->rows(), sheet->selected());
            QCOMPARE(read.role, QAccessible::ListItem);
            QCOMPARE(read.name, heard);
            QVERIFY(read.selected);
            // The name heard must also be the title of the hit at the same index, which ties the
            // spoken row to the one Return would open.
            QCOMPARE(sheet->hits().at(sheet->selected()).title, heard);
            QCOMPARE(sheet->focusWidget(), sheet->field());
        }
    }

    // Nothing found says so; Return then does nothing and the panel stays; Escape closes it.
    void nothingFoundAndEscape()
    {
        Search t;
        SearchSheet* sheet = t.open();
        QVERIFY(sheet);
        QTest::keyClicks(sheet->field(), QStringLiteral("zzz"));
        QCOMPARE(sheet->hintText(), QStringLiteral("Aucun résultat."));
        // The index stays at 0 even with no hits, so it does not prove that there is a record to
        // open.
        QTest::keyClick(sheet->field(), Qt::Key_Down);
        QCOMPARE(sheet->selected(), 0);
        QTest::keyClick(sheet->field(), Qt::Key_Return);
        QVERIFY(sheet->isVisible());
        QCOMPARE(t.s.view->section(), std::optional(AppSection::agenda));
        QPointer<SearchSheet> guard(sheet);
        QTest::keyClick(sheet->field(), Qt::Key_Escape);
        QTRY_VERIFY(!guard);
        QCOMPARE(t.s.view->section(), std::optional(AppSection::agenda));
    }

    // A click on a row opens that hit whatever is highlighted; a client is then selected in the clients section.
    void clickingARow()
    {
        Search t;
        SearchSheet* sheet = t.open();
        QVERIFY(sheet);
        QTest::keyClicks(sheet->field(), QStringLiteral("durand"));
        QCOMPARE(sheet->hits().size(), 1);
        QListWidget* rows = sheet->rows();
        // An item view takes its mouse events on the viewport, and visualItemRect() gives its
        // rectangle in the viewport's coordinates.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(0)).center());
        QTRY_VERIFY(!t.s.view->searchSheet());
        QCOMPARE(t.s.view->section(), std::optional(AppSection::clients));
        QCOMPARE(t.s.view->selectedClient(), t.durand);
    }

    // The record opened takes the keyboard on its row, heard there, from its own section as from another; the
    // control that opened the search does not take it back. An expense opens in its form, which has the keyboard
    // until it closes on the expense's row.
    void anOpenedHitTakesTheKeyboard_data()
    {
        // "heard" is a part of the name read on the final row, not the whole of it; "form" tells
        // that a dialog comes between the panel and that row.
        QTest::addColumn<AppSection>("from");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("heard");
        QTest::addColumn<bool>("form");
        QTest::newRow("an invoice, from the billing") << AppSection::billing << "F2026-0001"
                                                      << "F2026-0001" << false;
        QTest::newRow("an invoice, from the agenda") << AppSection::agenda << "F2026-0001"
                                                     << "F2026-0001" << false;
        QTest::newRow("a vehicle, from the billing") << AppSection::billing << "1abc"
                                                     << "Volkswagen Golf" << false;
        QTest::newRow("a client, from its own section") << AppSection::clients << "durand"
                                                        << "Denis Durand" << false;
        QTest::newRow("an expense, from the clients") << AppSection::clients << "alientech"
                                                      << "Alientech" << true;
    }
    void anOpenedHitTakesTheKeyboard()
    {
        QFETCH(AppSection, from);
        QFETCH(QString, query);
        QFETCH(QString, heard);
        QFETCH(bool, form);
        Search t;
        auto invoice = std::make_shared<BillingDocument>(DocumentKind::invoice);
        invoice->setCreatedAt(t.s.h.clock.now());
        t.s.context->insert(invoice);
        invoice->setClient(t.durand);
        invoice->setNumber(QStringLiteral("F2026-0001"));
        invoice->setStatus(DocumentStatus::issued);
        auto expense = std::make_shared<Expense>();
        t.s.context->insert(expense);
        expense->setDate(t.s.h.clock.now());
        expense->setSupplier(QStringLiteral("Alientech"));
        expense->setNetCents(10000);

        ContentView& view = t.s.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.setSection(from);
        QVERIFY(view.sidebar()->list()->isVisible());
        // Gives the keyboard a known place before the search, so that a return of the focus to the
        // sidebar would show up in the checks at the end. The window has to be active first, or
        // hasFocus() would stay false.
        view.sidebar()->list()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(view.sidebar()->list()->hasFocus());
        // As Ctrl+K asks for it.
        AppNotifications::shared().post(AppNotifications::mervSearch);
        QTRY_VERIFY(view.searchSheet() && view.searchSheet()->isActiveWindow());
        SearchSheet* sheet = view.searchSheet();
        QTest::keyClicks(sheet->field(), query);
        // Return does nothing without a hit, so the search must have finished and found something
        // before the key is sent.
        QTRY_VERIFY(sheet->complete() && !sheet->hits().isEmpty());
        QTest::keyClick(sheet->field(), Qt::Key_Return);
        if (form) {
            QDialog* opened = nullptr;
            // The pointer is assigned again at each poll. The wait ends only when the modal dialog
            // is not the search panel and the focus lies inside it, so that Escape reaches the
            // form.
            QTRY_VERIFY((opened = qobject_cast<QDialog*>(QApplication::activeModalWidget())) && opened != sheet
                && QApplication::focusWidget() && QApplication::focusWidget()->window() == opened);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_VERIFY(!opened->isVisible());
        }
        QTRY_COMPARE(QApplication::activeWindow(), &view);
        // The focus must be on a record list, and on one inside the detail area, which rules out
        // the sidebar list focused earlier.
        QTRY_VERIFY(qobject_cast<RecordListView*>(QApplication::focusWidget()));
        QVERIFY(view.detail()->isAncestorOf(QApplication::focusWidget()));
        const ScreenReader::Read row = ScreenReader::currentRow(QApplication::focusWidget());
        QCOMPARE(row.role, QAccessible::ListItem);
        QVERIFY2(row.name.contains(heard), qPrintable(row.name));
    }

    // While open the panel follows the store.
    void followsTheStore()
    {
        Search t;
        SearchSheet* sheet = t.open();
        QVERIFY(sheet);
        QTest::keyClicks(sheet->field(), QStringLiteral("lambert"));
        QVERIFY(sheet->hits().isEmpty());
        auto added = std::make_shared<Client>();
        added->setLastName(QStringLiteral("Lambert"));
        // The field is not touched again: the insertion alone must bring the new hit.
        t.s.context->insert(added);
        QTRY_COMPARE(sheet->hits().size(), 1);
    }

    // Typed in while the texts of the records are still being prepared, it answers at once and completes its rows as
    // the texts come in.
    void rowsCompleteAsTheTextsComeIn()
    {
        Search t;
        SearchSheet* sheet = t.open();
        QVERIFY(sheet);
        std::vector<RecordListModel::Setup> setups = GlobalSearch::keySetups();
        setups.push_back(VehicleList::setup());
        // Starts preparing the texts again, so the checks right after typing have to run without
        // waiting: a polling check would let the preparation finish and miss the incomplete state.
        RecordListModel::makeKeysAhead(*t.s.context, setups);
        // Nothing is said to be missing while texts remain to be searched.
        QTest::keyClicks(sheet->field(), QStringLiteral("zut"));
        QVERIFY(!sheet->complete());
        QVERIFY(sheet->hits().isEmpty());
        QCOMPARE(sheet->hintText(), QString());
        QTRY_VERIFY(sheet->complete());
        QCOMPARE(sheet->hintText(), QStringLiteral("Aucun résultat."));

        sheet->field()->clear();
        // A second preparation makes the search incomplete once more, this time with a query that
        // has matches. The final count of exactly 3 also shows that completing the rows adds no
        // duplicates.
        RecordListModel::makeKeysAhead(*t.s.context, setups);
        QTest::keyClicks(sheet->field(), QStringLiteral("du"));
        QVERIFY(!sheet->complete());
        QTRY_VERIFY(sheet->complete());
        QCOMPARE(sheet->hits().size(), 3);
        QCOMPARE(sheet->rows()->count(), 3);
        QCOMPARE(sheet->rows()->item(0)->text(), QStringLiteral("Anne Dubois"));
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestSearchSheet)
#include "tst_SearchSheet.moc"
