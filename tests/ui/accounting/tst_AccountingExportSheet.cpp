/*
 * Drives the accounting export sheet by clicks and keys on children found by object name, over a
 * library whose clock stands in March 2026. Each test builds a Harness, opens the sheet on it and
 * compares what the widgets show with figures worked out by hand. FakePanels gives the save
 * panel's answer, which has to be set before the export is clicked, and FakeWorkspace keeps the
 * files revealed. Exports and refreshes end in the event loop, so the first check after one waits
 * with a QTRY macro.
 */
#include "../../core/billing/BillingFixture.h"
#include "../../core/billing/FiguresFixture.h"
#include "FakePanels.h"
#include "FakeWorkspace.h"
#include "TestPaths.h"

#include "accounting/AccountingExportSheet.h"
#include "environment/AppServices.h"
#include "kit/AppStyle.h"
#include "kit/FittedText.h"
#include "kit/Fonts.h"
#include "kit/StatCard.h"
#include "model/Expense.h"
#include "platform/Money.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// A library with a clock on 14 March 2026, and panels and a desktop that remember.
struct Harness {
    BillingFixture f;
    FakePanels panels;
    FakeWorkspace workspace;

    // The services are plain pointers into this harness, so it must outlive the sheet. The tests
    // declare the harness first, and the sheet is therefore destroyed before it.
    AppServices environment()
    {
        AppServices made;
        made.clock = &f.clock;
        made.panels = &panels;
        made.workspace = &workspace;
        return made;
    }

    std::unique_ptr<AccountingExportSheet> open()
    {
        auto sheet = std::make_unique<AccountingExportSheet>(environment(), f.context.get());
        sheet->show();
        // Keyboard focus in Qt belongs to the active window, so the sheet is made active as soon
        // as it shows.
        QApplication::setActiveWindow(sheet.get());
        return sheet;
    }

    // An invoice of 100 € and a credit note of 30 € net, both at 21 %, in March 2026.
    void sales()
    {
        f.context->insert(FiguresFixture::made(DocumentKind::invoice, QStringLiteral("F2026-001"),
            FiguresFixture::at(2026, 3, 2), {FiguresFixture::line(10000)}));
        f.context->insert(FiguresFixture::made(DocumentKind::credit, QStringLiteral("NC2026-001"),
            FiguresFixture::at(2026, 3, 5), {FiguresFixture::line(3000)}));
    }
};

// Joins title and value so that one comparison checks both, which matters for the VAT card, whose
// title changes with the direction of the balance. A missing card gives an empty string, and the
// comparison then fails with a readable difference.
QString card(AccountingExportSheet& sheet, const QString& name)
{
    auto* tile = sheet.findChild<StatCard*>(name);
    return tile ? tile->property("title").toString() + QStringLiteral(" = ") + tile->valueText()->text() : QString();
}

QLabel* label(AccountingExportSheet& sheet, const QString& name)
{
    // Null when the sheet has no such label; figures() relies on this to check that the "noGrid"
    // line is absent.
    return sheet.findChild<QLabel*>(name);
}

// The period kind's segment of that label.
QPushButton* segment(AccountingExportSheet& sheet, const QString& text)
{
    for (QPushButton* button : sheet.findChild<QWidget*>(QStringLiteral("kindPicker"))->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

class TestAccountingExportSheet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // When this fails, Qt Test runs none of the test functions, so no text is measured with
        // substitute fonts.
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // The sheet opens on the current quarter; a kind goes to the period of that kind holding today; the arrows move
    // by whole periods.
    void periods()
    {
        Harness h;
        auto sheet = h.open();
        QCOMPARE(label(*sheet, QStringLiteral("periodLabel"))->text(), QStringLiteral("T1 2026"));
        // 14 March lies in the third month of T1, so "Mars" proves that the month comes from today
        // and not from the start of the quarter.
        segment(*sheet, QStringLiteral("Mois"))->click();
        QCOMPARE(label(*sheet, QStringLiteral("periodLabel"))->text(), QStringLiteral("Mars 2026"));
        sheet->findChild<QAbstractButton*>(QStringLiteral("previousPeriod"))->click();
        QCOMPARE(label(*sheet, QStringLiteral("periodLabel"))->text(), QStringLiteral("Février 2026"));
        segment(*sheet, QStringLiteral("Année"))->click();
        QCOMPARE(label(*sheet, QStringLiteral("periodLabel"))->text(), QStringLiteral("2026"));
        // The arrows are not bounded by today: the year after the clock's can be shown.
        sheet->findChild<QAbstractButton*>(QStringLiteral("nextPeriod"))->click();
        QCOMPARE(label(*sheet, QStringLiteral("periodLabel"))->text(), QStringLiteral("2027"));
    }

    // The figures of the period, following the store; expenses alone leave the export disabled.
    void figures()
    {
        Harness h;
        auto expense = FiguresFixture::madeExpense(FiguresFixture::at(2026, 3, 3), QStringLiteral("Würth"), 20000);
        // 21 % of 20000 cents. With no sales to set against it, the whole 4200 is to be recovered,
        // under the title with grid 72.
        expense->setVatCents(4200);
        h.f.context->insert(expense);
        auto sheet = h.open();
        QCOMPARE(card(*sheet, QStringLiteral("invoices")), QStringLiteral("Factures = 0"));
        QCOMPARE(card(*sheet, QStringLiteral("creditNotes")), QStringLiteral("Notes de crédit = 0"));
        QCOMPARE(card(*sheet, QStringLiteral("vatBalance")),
            QStringLiteral("TVA à récupérer (72) = ") + Money::format(4200));
        QVERIFY(sheet->findChild<QWidget*>(QStringLiteral("grid82")));
        QVERIFY(sheet->findChild<QWidget*>(QStringLiteral("grid59")));
        QVERIFY(!label(*sheet, QStringLiteral("noGrid")));
        // The expense alone fills grids 59 and 82, yet the package needs an invoice or a credit
        // note.
        QVERIFY(!sheet->exportButton()->isEnabled());

        // Taken out so that the balance below comes from the sales alone; its 4200 cents of VAT
        // would otherwise outweigh their 1470.
        h.f.context->remove(expense);
        h.sales();
        // Only this first check waits for the refresh; the cards compared after it are expected to
        // have changed together with it.
        QTRY_COMPARE(card(*sheet, QStringLiteral("invoices")), QStringLiteral("Factures = 1"));
        QCOMPARE(card(*sheet, QStringLiteral("creditNotes")), QStringLiteral("Notes de crédit = 1"));
        // 10000 less the credit note's 3000 leaves 7000 cents of turnover, and 21 % of that is the
        // 1470 cents of VAT to pay.
        QCOMPARE(card(*sheet, QStringLiteral("turnover")),
            QStringLiteral("Chiffre d'affaires HTVA = ") + Money::format(7000));
        QCOMPARE(
            card(*sheet, QStringLiteral("vatBalance")), QStringLiteral("TVA à payer (71) = ") + Money::format(1470));
        QVERIFY(sheet->exportButton()->isEnabled());

        QVERIFY(sheet->grab().toImage().save(
            QDir(TestPaths::outputDir(QStringLiteral("accounting"))).filePath(QStringLiteral("export-sheet.png"))));

        // T4 2025 holds no record. A balance of zero takes the "à payer" title, not the "à
        // récupérer" one.
        sheet->findChild<QAbstractButton*>(QStringLiteral("previousPeriod"))->click();
        QCOMPARE(label(*sheet, QStringLiteral("noGrid"))->text(),
            QStringLiteral("Aucune facture ni note de crédit validée sur cette période."));
        QCOMPARE(card(*sheet, QStringLiteral("vatBalance")), QStringLiteral("TVA à payer (71) = ") + Money::format(0));
        QVERIFY(!sheet->exportButton()->isEnabled());
    }

    // A failed export shows its error; a later successful one writes the ZIP, reveals it and leaves the error shown.
    void aFailedThenASuccessfulExport()
    {
        Harness h;
        h.sales();
        auto sheet = h.open();
        QWidget* error = sheet->findChild<QWidget*>(QStringLiteral("exportError"));
        QVERIFY(!error->isVisibleTo(sheet.get()));

        // The folder "absent" does not exist, so the package cannot be written there.
        h.panels.answerSave(h.f.dir.filePath(QStringLiteral("absent/export.zip")));
        sheet->exportButton()->click();
        QTRY_VERIFY(error->isVisibleTo(sheet.get()));
        const QString message = label(*sheet, QStringLiteral("exportErrorText"))->text();
        QVERIFY(!message.isEmpty());
        // The button comes back after a failure, so the user can try again with another target.
        QVERIFY(sheet->exportButton()->isEnabled());

        const QString target = h.f.dir.filePath(QStringLiteral("export.zip"));
        h.panels.answerSave(target);
        sheet->exportButton()->click();
        // The click returns while the package is still being written; these two checks must come
        // before anything that runs the event loop.
        QVERIFY(sheet->isExporting());
        QVERIFY(!sheet->exportButton()->isEnabled());
        QTRY_VERIFY(!sheet->isExporting());
        QVERIFY(QFileInfo(target).size() > 0);
        // A list of exactly one file: the failed attempt revealed nothing.
        QCOMPARE(h.workspace.revealed, QStringList{target});
        QVERIFY(error->isVisibleTo(sheet.get()));
        QCOMPARE(label(*sheet, QStringLiteral("exportErrorText"))->text(), message);
        QVERIFY(sheet->isVisible());
    }

    // While the package is written the sheet tells how many documents are done; the line goes with the export.
    void progress()
    {
        Harness h;
        constexpr int documents = 12;
        for (int i = 1; i <= documents; ++i) {
            // The number is padded to three digits, F2026-001 to F2026-012, which keeps the twelve
            // documents distinct.
            h.f.context->insert(
                FiguresFixture::made(DocumentKind::invoice, QStringLiteral("F2026-%1").arg(i, 3, 10, QChar(u'0')),
                    FiguresFixture::at(2026, 3, 2), {FiguresFixture::line(10000)}));
        }
        auto sheet = h.open();
        QLabel* line = label(*sheet, QStringLiteral("exportProgress"));
        QVERIFY(!line->isVisibleTo(sheet.get()));
        // Kept to show that the sheet grows to make room for the progress line and takes its first
        // height again afterwards.
        const int heightBefore = sheet->height();

        h.panels.answerSave(h.f.dir.filePath(QStringLiteral("export.zip")));
        sheet->exportButton()->click();
        // The count done is left open because it depends on when the text is seen; the total must
        // be the twelve documents inserted.
        const QRegularExpression shown(QStringLiteral("^Documents exportés : \\d+ sur 12$"));
        // Each document is drawn as a PDF: a loaded machine takes seconds for the whole package.
        QTRY_VERIFY_WITH_TIMEOUT(shown.match(sheet->progressText()).hasMatch(), 60000);
        QVERIFY(line->isVisibleTo(sheet.get()));
        QVERIFY(sheet->height() > heightBefore);

        QTRY_VERIFY_WITH_TIMEOUT(!sheet->isExporting(), 60000);
        QVERIFY(!sheet->errorMessage());
        QVERIFY(sheet->progressText().isEmpty());
        QVERIFY(!line->isVisibleTo(sheet.get()));
        QCOMPARE(sheet->height(), heightBefore);
    }

    // Return exports only when the button is enabled; Escape closes the sheet.
    void keys()
    {
        Harness h;
        h.sales();
        auto sheet = h.open();
        // T4 2025 is empty, so the export button is disabled when Return is pressed.
        sheet->findChild<QAbstractButton*>(QStringLiteral("previousPeriod"))->click();
        QTest::keyClick(sheet.get(), Qt::Key_Return);
        // Gives a request made later from the event loop time to arrive, since its absence is what
        // is checked.
        QTest::qWait(20);
        QVERIFY(h.panels.saveRequests().isEmpty());

        sheet->findChild<QAbstractButton*>(QStringLiteral("nextPeriod"))->click();
        QTest::keyClick(sheet.get(), Qt::Key_Return);
        // No answer was set for the panel this time: the request is recorded, and the sheet must
        // then be idle, still open and without error.
        QTRY_COMPARE(h.panels.saveRequests().size(), 1);
        QTRY_VERIFY(!sheet->isExporting());
        QVERIFY(sheet->isVisible());
        QVERIFY(!sheet->errorMessage());

        QTest::keyClick(sheet.get(), Qt::Key_Escape);
        QVERIFY(!sheet->isVisible());
        QCOMPARE(sheet->result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestAccountingExportSheet)
#include "tst_AccountingExportSheet.moc"
