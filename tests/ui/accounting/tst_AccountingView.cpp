/*
 * Drives the accounting screen through its widgets and checks its tabs, period, expense form,
 * exports and file drops. Screen holds everything the view works with: a temporary library, a
 * fixed clock, fake panels and workspace, and the navigator whose slot asks for an expense to be
 * opened. A test puts its records in the library, calls show() and then clicks, changes records or
 * drops files. A plain dialog takes the place of the expense form, and the expenses it was asked
 * for are kept in order. Figures and exports settle in the event loop, so checks that depend on
 * them wait.
 */
#include "../../core/billing/FiguresFixture.h"
#include "FakePanels.h"
#include "FakeWorkspace.h"
#include "FixedClock.h"
#include "TempLibrary.h"
#include "TestPaths.h"

#include "accounting/AccountingView.h"
#include "accounting/SegmentedPicker.h"
#include "environment/Navigator.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/StatCard.h"

#include "accounting/ExpenseRowContent.h"
#include "kit/FittedText.h"
#include "model/BillingDocument.h"
#include "model/Expense.h"
#include "platform/Money.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

namespace {

using Kind = AccountingPeriod::Kind;

// The screen over a library of its own on 14 March 2026, 10:00, with a form seam that records what it is asked to
// open.
struct Screen {
    TempLibrary library;
    FixedClock clock;
    FakePanels panels;
    FakeWorkspace workspace;
    Navigator navigator;
    QList<std::shared_ptr<Expense>> opened;
    // Declared last so that it is destroyed first, while the library, clock, fakes and navigator
    // it points to still exist.
    std::unique_ptr<AccountingView> view;

    // Builds the view, so it comes before every helper that reads or clicks a widget. What must be
    // there beforehand, such as an expense in the navigator's slot, is set before this call.
    AccountingView& show()
    {
        AppServices environment;
        environment.panels = &panels;
        environment.workspace = &workspace;
        environment.clock = &clock;
        AccountingView::Services services;
        // The function keeps a pointer to this Screen, which must therefore stay where it is as
        // long as the view lives. It notes the expense and returns a bare dialog, so the tests
        // check which expense is opened and not the form itself.
        services.expenseEditor = [this](QWidget* parent, const std::shared_ptr<Expense>& expense) {
            opened.append(expense);
            return new QDialog(parent);
        };
        view = std::make_unique<AccountingView>(environment, &library.context(), &navigator, services);
        view->resize(1200, 900);
        view->show();
        return *view;
    }

    QString periodLabel() const { return view->findChild<QLabel*>(QStringLiteral("periodLabel"))->text(); }
    QWidget* periodPicker() const { return view->findChild<QWidget*>(QStringLiteral("periodPicker")); }

    // Clicks the segment that carries the label, as a user would, so the label must match the
    // French text exactly.
    static void pick(SegmentedPicker* picker, const QString& label)
    {
        const auto segments = picker->findChildren<QPushButton*>(QStringLiteral("segment"));
        for (QPushButton* segment : segments) {
            if (segment->text() == label) {
                QTest::mouseClick(segment, Qt::LeftButton);
                return;
            }
        }
        // QFAIL leaves only this helper: the test is marked as failed, but the lines after the
        // call still run.
        QFAIL(qPrintable(QStringLiteral("no segment ") + label));
    }
    void pickTab(const QString& label) { pick(view->findChild<SegmentedPicker*>(QStringLiteral("tabPicker")), label); }
    void pickKind(const QString& label)
    {
        pick(view->findChild<SegmentedPicker*>(QStringLiteral("kindPicker")), label);
    }
    void click(const char* name)
    {
        QTest::mouseClick(view->findChild<QAbstractButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }

    QString stat(const char* name) const
    {
        return view->findChild<StatCard*>(QString::fromLatin1(name))->valueText()->text();
    }
    QString summary() const { return view->findChild<QLabel*>(QStringLiteral("expenseSummary"))->text(); }

    // Inserts an expense without saving and returns the shared record, so a later setter on it is
    // a change the screen has to follow.
    std::shared_ptr<Expense> expense(const QDateTime& date, const QString& supplier, qint64 netCents = 10000)
    {
        auto made = std::make_shared<Expense>();
        made->setDate(date);
        made->setSupplier(supplier);
        made->setNetCents(netCents);
        // 21 % in whole cents, the fraction dropped: 10000 gives 2100, and 10050 gives 2110 rather
        // than 2110.5.
        made->setVatCents(netCents * 21 / 100);
        library.context().insert(made);
        return made;
    }

    // Plays a drop of local files by sending the two events straight to the zone, without a real
    // drag. The tests pick the "Dépenses" tab first.
    void drop(const QStringList& paths)
    {
        auto* zone = view->findChild<QWidget*>(QStringLiteral("expenseDropZone"));
        QVERIFY(zone);
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data.setUrls(urls);
        // In a real drag Qt delivers the drop only after the entry was accepted. Events sent by
        // hand skip that rule, so the acceptance is checked here.
        QDragEnterEvent enter(zone->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(QPointF(zone->rect().center()), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &dropped);
        QVERIFY(dropped.isAccepted());
    }

    QList<std::shared_ptr<Expense>> expenses() const { return library.context().fetch<Expense>(); }
};

// The enabled states a widget goes through, in their order.
class EnabledChanges : public QObject {
public:
    // Starts recording at once, so it is created just before the action to watch.
    explicit EnabledChanges(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }

    QList<bool> states;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends EnabledChange after the state has changed, so isEnabled() already gives the new
        // one.
        if (watched == m_widget && event->type() == QEvent::EnabledChange)
            states << m_widget->isEnabled();
        // False lets the event go on to the widget, which behaves as if nobody watched.
        return false;
    }

private:
    QWidget* m_widget;
};

// Gets the digest from the sha256sum program, so the application's own hashing is checked against
// something independent. Empty when the program does not finish within Qt's default 30 seconds or
// cannot be started.
QString sha256sum(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("sha256sum"), {path});
    if (!process.waitForFinished())
        return QString();
    // The program prints the digest, spaces and then the path; the first field is the digest.
    return QString::fromLatin1(process.readAllStandardOutput()).section(u' ', 0, 0);
}

} // namespace

class TestAccountingView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // The screen opens on the VAT tab of the current quarter, without error line.
    void firstShow()
    {
        Screen s;
        AccountingView& view = s.show();
        QCOMPARE(view.tab(), AccountingView::Tab::overview);
        // The period is compared as its kind and first instant: the quarter holding 14 March
        // starts on 1 January at midnight.
        QCOMPARE(view.period(), (AccountingPeriod{Kind::quarter, QDateTime(QDate(2026, 1, 1), QTime(0, 0))}));
        QCOMPARE(s.periodLabel(), QStringLiteral("T1 2026"));
        QVERIFY(s.periodPicker()->isVisible());
        QVERIFY(!view.errorMessage());
        QVERIFY(!view.findChild<QWidget*>(QStringLiteral("errorLine"))->isVisible());
        QCOMPARE(s.stat("salesCard"), Money::format(0));
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("emptyGrids"))->text(),
            QStringLiteral("Aucune facture, note de crédit ni dépense sur cette période."));
        // The raw text of a tab is its French label, and reading it back respects case: "Listings"
        // is a tab, "listings" is none.
        QCOMPARE(rawText(AccountingView::Tab::receivables), QStringLiteral("À encaisser"));
        QCOMPARE(fromRawText<AccountingView::Tab>(u"Listings"), std::optional(AccountingView::Tab::listings));
        QVERIFY(!fromRawText<AccountingView::Tab>(u"listings"));
    }

    // A kind chosen from a past quarter jumps to the period of that kind holding today.
    void kindChangeFromPastQuarter_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::newRow("month") << "Mois"
                               << "Mars 2026";
        QTest::newRow("year") << "Année"
                              << "2026";
        // Choosing the kind already selected also returns to today, from T3 2024 to T1 2026.
        QTest::newRow("quarter") << "Trimestre"
                                 << "T1 2026";
    }
    void kindChangeFromPastQuarter()
    {
        QFETCH(QString, kind);
        Screen s;
        s.show();
        // Six quarters back from T1 2026: four lead to T1 2025, two more to T3 2024.
        for (int i = 0; i < 6; ++i)
            s.click("previousPeriod");
        QCOMPARE(s.periodLabel(), QStringLiteral("T3 2024"));
        s.pickKind(kind);
        // Compares with the "label" column of the current row.
        QTEST(s.periodLabel(), "label");
    }

    void previousFromFirstQuarter()
    {
        Screen s;
        s.show();
        s.click("previousPeriod");
        QCOMPARE(s.periodLabel(), QStringLiteral("T4 2025"));
        // Six quarters on from T4 2025: the four of 2026, then T1 and T2 2027, so the year changes
        // twice.
        for (int i = 0; i < 6; ++i)
            s.click("nextPeriod");
        QCOMPARE(s.periodLabel(), QStringLiteral("T2 2027"));
    }

    // "À encaisser" works at today's date: no picker there, and the period is kept for the other tabs.
    void pickerHiddenOnReceivables()
    {
        Screen s;
        AccountingView& view = s.show();
        // Moves off the opening quarter, so that the last check can tell a kept period from one
        // reset to today.
        s.click("previousPeriod");
        s.pickTab(QStringLiteral("À encaisser"));
        QCOMPARE(view.tab(), AccountingView::Tab::receivables);
        QVERIFY(!s.periodPicker()->isVisible());
        // Without any document nothing is owed, and the tab shows this widget instead of a list.
        QVERIFY(view.findChild<QWidget*>(QStringLiteral("allPaid")));
        s.pickTab(QStringLiteral("Listings"));
        QVERIFY(s.periodPicker()->isVisible());
        QCOMPARE(s.periodLabel(), QStringLiteral("T4 2025"));
    }

    // An expense left in the slot before the screen exists is opened as it shows, its period moved (same kind).
    void slotFilledBeforeTheScreen()
    {
        Screen s;
        const auto old = s.expense(QDateTime(QDate(2024, 5, 2), QTime(9, 0)), QStringLiteral("Bosch"));
        // The view does not exist yet, so it has to find the expense in the slot when it is built
        // or shown, not through a signal.
        s.navigator.setExpense(old);
        AccountingView& view = s.show();
        QCOMPARE(view.tab(), AccountingView::Tab::expenses);
        QCOMPARE(s.periodLabel(), QStringLiteral("T2 2024"));
        QCOMPARE(view.editing(), old);
        QCOMPARE(s.opened, QList<std::shared_ptr<Expense>>{old});
        // The screen empties the slot when it takes the expense.
        QVERIFY(!s.navigator.expense());
        QVERIFY(view.editor() && view.editor()->isVisible());

        // The form closed empties editing; one of the shown period leaves it, another year moves it.
        view.editor()->reject();
        QVERIFY(!view.editing());
        // Goes to 2026, the year holding today, not to 2024, the year of the quarter shown.
        s.pickKind(QStringLiteral("Année"));
        const auto current = s.expense(QDateTime(QDate(2026, 2, 1), QTime(9, 0)), QStringLiteral("Total"));
        s.navigator.open(current);
        QCOMPARE(s.periodLabel(), QStringLiteral("2026"));
        QCOMPARE(view.editing(), current);
        // The form for the other expense is still open here; the request replaces it, and the
        // period moves to 2024 but stays a year.
        s.navigator.open(old);
        QCOMPARE(s.periodLabel(), QStringLiteral("2024"));
        QCOMPARE(view.editing(), old);
        QVERIFY(!s.navigator.expense());
        // The first expense twice and the second once.
        QCOMPARE(s.opened.size(), 3);
    }

    // The error stays after a later success; the button stays enabled while an export runs, so that the keyboard stays
    // on it.
    void failedThenSuccessfulExport()
    {
        Screen s;
        AccountingView& view = s.show();
        auto* button = view.findChild<QPushButton*>(QStringLiteral("exportButton"));
        QVERIFY(button);
        const QString blocker = s.library.source(QStringLiteral("fichier"), "x");
        // The target lies "inside" a plain file, so the export cannot create it.
        s.panels.answerSave(QDir(blocker).filePath(QStringLiteral("export.zip")));
        EnabledChanges changes(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!view.isExporting());
        QVERIFY(button->isEnabled());
        // No change at all was recorded. The enabled state checked above would not reveal a button
        // that was disabled for a moment and enabled again, which would have lost it the focus.
        QCOMPARE(changes.states, QList<bool>());
        QVERIFY(view.errorMessage());
        const QString message = *view.errorMessage();
        QVERIFY(!message.isEmpty());
        auto* line = view.findChild<QWidget*>(QStringLiteral("errorLine"));
        QVERIFY(line->isVisible());

        const QString good = QDir(s.library.sources()).filePath(QStringLiteral("export.zip"));
        s.panels.answerSave(good);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!view.isExporting());
        QVERIFY(QFile::exists(good));
        QCOMPARE(s.workspace.revealed, QStringList{good});
        QCOMPARE(view.errorMessage(), std::optional(message));
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("errorText"))->text(), message);
        // The error line belongs to the screen and not to a tab, so it survives the change.
        s.pickTab(QStringLiteral("À encaisser"));
        QVERIFY(line->isVisible());
    }

    // While the package is written the screen tells how many documents are done, as the export sheet does; then it
    // tells the file written.
    void progressWhileExporting()
    {
        Screen s;
        // The total the pattern below expects after "sur".
        constexpr int documents = 12;
        for (int i = 1; i <= documents; ++i) {
            s.library.context().insert(
                FiguresFixture::made(DocumentKind::invoice, QStringLiteral("F2026-%1").arg(i, 3, 10, QChar(u'0')),
                    FiguresFixture::at(2026, 3, 2), {FiguresFixture::line(10000)}));
        }
        AccountingView& view = s.show();
        auto* line = view.findChild<QLabel*>(QStringLiteral("exportProgress"));
        QVERIFY(line);
        QVERIFY(!line->isVisibleTo(&view));
        QVERIFY(view.progressText().isEmpty());

        const QString path = QDir(s.library.sources()).filePath(QStringLiteral("export.zip"));
        s.panels.answerSave(path);
        QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("exportButton")), Qt::LeftButton);
        const QRegularExpression shown(QStringLiteral("^Documents exportés : \\d+ sur 12$"));
        // Each document is drawn as a PDF: a loaded machine takes seconds for the whole package.
        QTRY_VERIFY_WITH_TIMEOUT(shown.match(view.progressText()).hasMatch(), 60000);
        // The label must show the same text that progressText() returns, compared before the event
        // loop can move the count on.
        QCOMPARE(line->text(), view.progressText());
        QVERIFY(line->isVisibleTo(&view));

        QTRY_VERIFY_WITH_TIMEOUT(!view.isExporting(), 60000);
        QVERIFY(!view.errorMessage());
        QVERIFY(QFile::exists(path));
        // The progress text empties when the export ends, while the line stays visible and now
        // names the file, without its folder.
        QVERIFY(view.progressText().isEmpty());
        QCOMPARE(line->text(), QStringLiteral("Export enregistré : export.zip"));
        QVERIFY(line->isVisibleTo(&view));
    }

    // One dropped file: its expense, named after it, holds the file's bytes as receipt, and the form opens on it.
    void dropOneFile()
    {
        Screen s;
        AccountingView& view = s.show();
        s.pickTab(QStringLiteral("Dépenses"));
        // The name has a dot of its own: only the last extension is cut, so the supplier becomes
        // "Garage.Dupré". The content is 70005 bytes long, and the digest below covers all of it.
        const QString path = s.library.source(QStringLiteral("Garage.Dupré.pdf"), QByteArray(70000, 'r') + "%%EOF");
        s.drop({path});
        QCOMPARE(s.opened.size(), 1);
        const auto expense = s.opened.first();
        QCOMPARE(view.editing(), expense);
        QCOMPARE(expense->supplier(), QStringLiteral("Garage.Dupré"));
        QCOMPARE(expense->receiptSha256(), sha256sum(path));
        QCOMPARE(expense->receiptName(), QStringLiteral("Garage.Dupré.pdf"));
        // The date comes from the screen's clock, not from the file.
        QCOMPARE(expense->date(), s.clock.now());
        // The drop has already saved the new expense, without waiting for the form to close.
        QVERIFY(!s.library.context().hasChanges());
    }

    // Three files: three expenses in the list, no form. A file that cannot be read leaves its expense without
    // receipt.
    void dropThreeFiles()
    {
        Screen s;
        AccountingView& view = s.show();
        s.pickTab(QStringLiteral("Dépenses"));
        // Only the path is made, never the file, so this receipt cannot be read.
        const QString missing = QDir(s.library.sources()).filePath(QStringLiteral("disparu.pdf"));
        s.drop(
            {s.library.source(QStringLiteral("a.pdf"), "a"), missing, s.library.source(QStringLiteral("c.jpg"), "c")});
        QVERIFY(s.opened.isEmpty());
        QVERIFY(!view.editing());
        QCOMPARE(s.expenses().size(), 3);
        // The files bring no amounts, so three expenses are counted with zero net and zero
        // deductible VAT.
        QTRY_COMPARE(s.summary(),
            QStringLiteral("3 pièces · ") + Money::format(0) + QStringLiteral(" HTVA · TVA déductible ")
                + Money::format(0));
        QCOMPARE(view.findChild<QListView*>(QStringLiteral("expenseList"))->model()->rowCount(), 3);
        // The expenses come back in the order of the drop, which puts the missing file second,
        // between two that were read.
        const auto lost = s.expenses().at(1);
        QCOMPARE(lost->supplier(), QStringLiteral("disparu"));
        QVERIFY(!lost->hasReceipt());
        QCOMPARE(ExpenseRowContent::of(*lost).receiptBadge, QStringLiteral("SANS JUSTIFICATIF"));
        QVERIFY(s.expenses().at(0)->hasReceipt());

        s.pickTab(QStringLiteral("TVA et résultat"));
        // Only one of the three lacks a receipt, hence the singular wording.
        QCOMPARE(view.findChild<QWidget*>(QStringLiteral("receiptsBanner"))->findChild<QLabel*>("text")->text(),
            QStringLiteral("1 dépense sans justificatif : ajoutez la facture du fournisseur (onglet Dépenses)."));
    }

    // The figures follow the records: an edit shows in the summary and the overview; a row opens its expense;
    // a new expense of today is not listed while a past period is shown.
    void figuresFollowTheStore()
    {
        Screen s;
        AccountingView& view = s.show();
        const auto fuel = s.expense(QDateTime(QDate(2026, 2, 3), QTime(8, 0)), QStringLiteral("Total"), 5000);
        QTRY_COMPARE(s.stat("purchasesCard"), Money::format(5000));
        // Changes the record directly, as an edit made outside the screen would; the card has to
        // follow without any click.
        fuel->setNetCents(8000);
        QTRY_COMPARE(s.stat("purchasesCard"), Money::format(8000));

        s.pickTab(QStringLiteral("Dépenses"));
        auto* list = view.findChild<QListView*>(QStringLiteral("expenseList"));
        QCOMPARE(list->model()->rowCount(), 1);
        // An item view takes its mouse events on the viewport, and visualRect gives the row's
        // place in those coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QCOMPARE(view.editing(), fuel);
        view.editor()->accept();
        fuel->setIsCredit(true);
        // A credit counts as negative, so 8000 becomes -8000. The comparison stops after the net
        // amount because the VAT still is the 1050 worked out from the first 5000.
        QTRY_VERIFY(s.summary().startsWith(QStringLiteral("1 pièce · ") + Money::format(-8000)));

        s.click("previousPeriod");
        // The list widget is kept when the period changes, so the pointer taken earlier still
        // serves for the last check.
        QCOMPARE(list, view.findChild<QListView*>(QStringLiteral("expenseList")));
        QVERIFY(view.findChild<QWidget*>(QStringLiteral("noExpense"))->isVisible());
        s.click("addExpense");
        QCOMPARE(s.opened.size(), 2);
        QCOMPARE(view.editing()->date(), s.clock.now());
        // Lets a pending refresh run first: an empty list proves something only after the screen
        // has had the chance to add the row. The new expense is of March 2026, outside the T4 2025
        // shown.
        QCoreApplication::processEvents();
        QCOMPARE(list->model()->rowCount(), 0);
    }

    // Renders each tab with records in it and saves the images for a person to look at; the test
    // itself checks only that an image was made and written.
    void screenshots()
    {
        Screen s;
        auto invoice = std::make_shared<BillingDocument>(DocumentKind::invoice);
        invoice->setNumber(QStringLiteral("F2026-0007"));
        invoice->setIssueDate(QDateTime(QDate(2026, 2, 2), QTime(9, 0)));
        // Already past on the clock's 14 March, so the invoice is overdue in the images.
        invoice->setDueDate(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        invoice->setStatus(DocumentStatus::issued);
        DocumentLine line;
        line.description = QStringLiteral("Reprogrammation Stage 1");
        line.unitCents = 45000;
        line.vatRate = 21;
        invoice->setLines({line});
        PartyInfo buyer;
        buyer.company = QStringLiteral("Garage Lemaire SRL");
        buyer.vatNumber = QStringLiteral("BE0123456749");
        invoice->setBuyer(buyer);
        s.library.context().insert(invoice);
        s.expense(QDateTime(QDate(2026, 3, 2), QTime(9, 0)), QStringLiteral("Bosch"), 12000)->setReference("F-991");
        auto credit = s.expense(QDateTime(QDate(2026, 1, 20), QTime(9, 0)), QStringLiteral("Total"), 3000);
        credit->setIsCredit(true);
        credit->setPaid(false);
        AccountingView& view = s.show();
        const QDir out(TestPaths::outputDir(QStringLiteral("accounting")));
        for (AccountingView::Tab tab : allCases<AccountingView::Tab>()) {
            view.setTab(tab);
            // Lets the tab just chosen finish its updates before it is drawn.
            QCoreApplication::processEvents();
            const QImage image = view.grab().toImage();
            QVERIFY(!image.isNull());
            QVERIFY(image.save(out.filePath(QStringLiteral("tab-%1.png").arg(int(tab) + 1))));
        }
    }
};

QTEST_MAIN(TestAccountingView)
#include "tst_AccountingView.moc"
