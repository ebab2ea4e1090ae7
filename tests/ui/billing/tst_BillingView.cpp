#include "../shell/ShellHarness.h"
#include "FakeDocumentEditor.h"
#include "TestPaths.h"

#include "billing/BillingList.h"
#include "billing/BillingSettingsDialog.h"
#include "billing/BillingView.h"
#include "environment/Navigator.h"
#include "kit/AppStyle.h"
#include "kit/EmptyStateView.h"
#include "kit/Fonts.h"
#include "kit/RecordListView.h"
#include "library/Library.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "queries/RecordListModel.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// The billing screen alone over the harness's store, with a navigator of its own and the fake editor.
struct Screen {
    ShellHarness s;
    FakeDocumentEditor editors;
    Navigator navigator;
    std::unique_ptr<BillingView> view;

    BillingView& show(bool withEditor = true)
    {
        ScreenWiring wiring;
        if (withEditor)
            wiring.actions.documentEditor = editors.factory();
        view = std::make_unique<BillingView>(s.environment(), wiring, s.context, &navigator);
        view->resize(1100, 760);
        view->show();
        settle();
        return *view;
    }

    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    std::shared_ptr<Client> client(const QString& first, const QString& last, const QString& company = {})
    {
        auto made = std::make_shared<Client>();
        made->setFirstName(first);
        made->setLastName(last);
        made->setCompany(company);
        s.context->insert(made);
        return made;
    }

    // A document created the given number of days before the clock's day (14 March 2026); numbered ones are issued
    // that day with a due date a fortnight later.
    std::shared_ptr<BillingDocument> add(DocumentKind kind, const std::shared_ptr<Client>& buyer,
        std::optional<QString> number, int daysAgo, qint64 netCents = 10000)
    {
        auto document = std::make_shared<BillingDocument>(kind);
        document->setCreatedAt(s.h.clock.now().addDays(-daysAgo));
        DocumentLine line;
        line.description = QStringLiteral("Reprogrammation Stage 1");
        line.unitCents = netCents;
        line.vatRate = 21;
        document->setLines({line});
        if (number) {
            document->setNumber(number);
            document->setStatus(DocumentStatus::issued);
            document->setIssueDate(s.h.clock.now().addDays(-daysAgo).date().startOfDay());
            document->setDueDate(s.h.clock.now().addDays(-daysAgo + 15).date().startOfDay());
        }
        s.context->insert(document);
        document->setClient(buyer);
        return document;
    }

    QList<std::shared_ptr<BillingDocument>> rows() const
    {
        QList<std::shared_ptr<BillingDocument>> listed;
        const RecordListModel& model = view->list().model();
        for (int row = 0; row < model.rowCount(); ++row)
            listed << model.at<BillingDocument>(row);
        return listed;
    }

    void clickRow(const std::shared_ptr<BillingDocument>& document)
    {
        RecordListView* list = view->listView();
        const QModelIndex index = view->list().model().indexOf(document.get());
        QVERIFY(index.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }

    QLabel* label(const QString& name) const { return view->findChild<QLabel*>(name); }
    bool shows(const QString& name) const
    {
        auto* widget = view->findChild<QWidget*>(name);
        return widget && widget->isVisibleTo(view.get());
    }
};

QAction* menuAction(BillingView& view, const QString& text)
{
    auto* button = view.findChild<QToolButton*>(QStringLiteral("newDocument"));
    for (QAction* action : button->menu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class TestBillingView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // An empty store: no summary, the text that says how to make a document, the empty state beside.
    void anEmptyStore()
    {
        Screen screen;
        BillingView& view = screen.show();
        QVERIFY(!screen.shows(QStringLiteral("billingSummary")));
        QVERIFY(screen.shows(QStringLiteral("billingListEmpty")));
        QCOMPARE(screen.label(QStringLiteral("billingListEmpty"))->text(),
            QStringLiteral("Aucun document. Créez un devis ou une facture avec +, depuis une fiche client ou une "
                           "intervention."));
        QVERIFY(qobject_cast<EmptyStateView*>(view.detail()));
        QCOMPARE(view.detail()->findChild<QLabel*>(QStringLiteral("title"))->text(),
            QStringLiteral("Devis, factures, notes de crédit"));
        QVERIFY(!view.findChild<QWidget*>(QStringLiteral("accountantExport")));

        QStringList filters;
        auto* picker = view.findChild<QComboBox*>(QStringLiteral("billingFilter"));
        for (int index = 0; index < picker->count(); ++index)
            filters << picker->itemText(index);
        QCOMPARE(filters,
            (QStringList{"Tout", "Devis", "Factures", "Notes de crédit", "À encaisser", "En retard", "Brouillons"}));
    }

    // The rows in their order, the summary of what is to collect and overdue, "Aucun résultat" for a miss.
    void theListAndItsSummary()
    {
        Screen screen;
        auto dupont = screen.client(QStringLiteral("Élodie"), QStringLiteral("Dupont"));
        auto garage = screen.client(QStringLiteral("Marc"), QStringLiteral("Lenoir"), QStringLiteral("Turbo SA"));
        auto overdue = screen.add(DocumentKind::invoice, dupont, QStringLiteral("F2026-0001"), 30, 10000);
        auto issued = screen.add(DocumentKind::invoice, garage, QStringLiteral("F2026-0002"), 5, 20000);
        auto quote = screen.add(DocumentKind::quote, garage, std::nullopt, 2);
        auto credit = screen.add(DocumentKind::credit, dupont, std::nullopt, 40);
        BillingView& view = screen.show();

        QCOMPARE(screen.rows(), (QList{quote, issued, overdue, credit}));
        QVERIFY(screen.shows(QStringLiteral("billingSummary")));
        QCOMPARE(screen.label(QStringLiteral("unpaidTotal"))->text(), QStringLiteral("363,00\u00a0€ à encaisser"));
        auto* overdueButton = view.findChild<QPushButton*>(QStringLiteral("overdueButton"));
        QVERIFY(overdueButton->isVisibleTo(&view));
        QCOMPARE(overdueButton->text(), QStringLiteral("1 en retard"));

        QTest::keyClicks(view.findChild<QLineEdit*>(), QStringLiteral("zzz"));
        QVERIFY(screen.rows().isEmpty());
        QCOMPARE(screen.label(QStringLiteral("billingListEmpty"))->text(), QStringLiteral("Aucun résultat"));
        view.setSearch(QStringLiteral("lenoir"));
        QCOMPARE(screen.rows(), (QList{quote, issued}));

        // A payment that settles the overdue invoice takes it out of the summary as the store changes.
        overdue->setPaidCents(12100);
        Screen::settle();
        QCOMPARE(screen.label(QStringLiteral("unpaidTotal"))->text(), QStringLiteral("242,00\u00a0€ à encaisser"));

        view.setSearch(QString());
        view.setSelection(issued);
        const QImage image = view.grab().toImage();
        QVERIFY(image.save(QDir(TestPaths::outputDir(QStringLiteral("billing"))).filePath("list.png")));
    }

    // Nothing to collect hides the whole row, the overdue button with it, even with an invoice past its date.
    void noAmountToCollectHidesTheSummary()
    {
        Screen screen;
        auto settled = screen.add(DocumentKind::invoice, nullptr, QStringLiteral("F2026-0001"), 30);
        settled->setPaidCents(12100);
        BillingView& view = screen.show();
        QCOMPARE(view.list().overdueCount(), 1);
        QVERIFY(!screen.shows(QStringLiteral("billingSummary")));
        QVERIFY(!screen.shows(QStringLiteral("overdueButton")));
    }

    // An invoice whose due date passes while the screen is hidden counts as overdue when it is shown again; a later
    // hour of the same day leaves the count as it was.
    void theOverdueCountFollowsTheDayWhenShownAgain()
    {
        Screen screen;
        screen.add(DocumentKind::invoice, nullptr, QStringLiteral("F2026-0001"), 10);
        BillingView& view = screen.show();
        auto* overdueButton = view.findChild<QPushButton*>(QStringLiteral("overdueButton"));
        QVERIFY(!overdueButton->isVisibleTo(&view));

        view.hide();
        screen.s.h.clock.set(screen.s.h.clock.now().addSecs(10 * 3600));
        view.show();
        Screen::settle();
        QVERIFY(!overdueButton->isVisibleTo(&view));

        view.hide();
        screen.s.h.clock.set(screen.s.h.clock.now().addDays(6));
        view.show();
        Screen::settle();
        QVERIFY(overdueButton->isVisibleTo(&view));
        QCOMPARE(overdueButton->text(), QStringLiteral("1 en retard"));
    }

    // The overdue button narrows to the overdue invoices and leaves the search as typed.
    void theOverdueButtonKeepsTheSearch()
    {
        Screen screen;
        auto dupont = screen.client(QStringLiteral("Élodie"), QStringLiteral("Dupont"));
        auto other = screen.client(QStringLiteral("Jean"), QStringLiteral("Maes"));
        auto late = screen.add(DocumentKind::invoice, dupont, QStringLiteral("F2026-0001"), 30);
        screen.add(DocumentKind::invoice, other, QStringLiteral("F2026-0002"), 31);
        screen.add(DocumentKind::invoice, dupont, QStringLiteral("F2026-0003"), 3);
        BillingView& view = screen.show();
        view.setSearch(QStringLiteral("dupont"));
        QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("overdueButton")), Qt::LeftButton);
        QCOMPARE(view.filter(), BillingFilter(BillingFilter::Case::overdue));
        QCOMPARE(
            view.findChild<QComboBox*>(QStringLiteral("billingFilter"))->currentText(), QStringLiteral("En retard"));
        QCOMPARE(view.search(), QStringLiteral("dupont"));
        QCOMPARE(screen.rows(), QList{late});
    }

    // A new draft from the menu is selected and shown at once, and takes the top row once the store lists it; a
    // kind the filter hides is shown in the editor only.
    void aNewDraftIsSelectedAndShown()
    {
        Screen screen;
        auto older = screen.add(DocumentKind::quote, nullptr, QStringLiteral("D2026-0001"), 3);
        BillingView& view = screen.show();
        menuAction(view, QStringLiteral("Nouvelle facture"))->trigger();
        const auto draft = view.selection();
        QVERIFY(draft);
        QCOMPARE(draft->kind(), DocumentKind::invoice);
        QVERIFY(!draft->number());
        QVERIFY(!draft->client());
        QCOMPARE(screen.editors.made, 1);
        QCOMPARE(screen.editors.document, draft);
        QCOMPARE(view.detail(), screen.editors.widget.data());
        Screen::settle();
        QCOMPARE(screen.rows(), (QList{draft, older}));
        QCOMPARE(view.listView()->selectedRecord(), draft);

        view.setFilter(BillingFilter::Case::quote);
        QVERIFY(menuAction(view, QStringLiteral("Nouveau devis")));
        menuAction(view, QStringLiteral("Nouvelle facture"))->trigger();
        Screen::settle();
        const auto hidden = view.selection();
        QVERIFY(hidden != draft);
        QCOMPARE(screen.editors.document, hidden);
        QCOMPARE(screen.rows(), QList{older});
        QVERIFY(!view.listView()->selectedRecord());
    }

    // Filtering, searching and live edits leave the selection and its editor alone; the row is highlighted again
    // when it comes back.
    void theSelectionIsTheScreens()
    {
        Screen screen;
        auto client = screen.client(QStringLiteral("Élodie"), QStringLiteral("Dupont"));
        auto quote = screen.add(DocumentKind::quote, client, std::nullopt, 1);
        auto invoice = screen.add(DocumentKind::invoice, client, QStringLiteral("F2026-0001"), 2);
        BillingView& view = screen.show();
        screen.clickRow(invoice);
        QCOMPARE(view.selection(), invoice);
        QCOMPARE(screen.editors.made, 1);

        view.setFilter(BillingFilter::Case::quote);
        QCOMPARE(screen.rows(), QList{quote});
        view.setSearch(QStringLiteral("nothing like it"));

        invoice->setInternalNote(QStringLiteral("edited"));
        client->setLastName(QStringLiteral("Durand"));
        Screen::settle();
        QCOMPARE(view.selection(), invoice);
        QCOMPARE(screen.editors.made, 1);
        QCOMPARE(view.detail(), screen.editors.widget.data());

        view.setSearch(QString());
        view.setFilter(BillingFilter::Case::all);
        Screen::settle();
        QCOMPARE(view.listView()->selectedRecord(), invoice);
        QCOMPARE(screen.editors.made, 1);

        screen.clickRow(quote);
        QCOMPARE(view.selection(), quote);
        QCOMPARE(screen.editors.made, 2);
    }

    // The editor moves the screen to the document it made; deleting the draft, or the draft leaving the store any
    // other way, leaves the empty state at once.
    void theEditorsCallbacksAndDeletions()
    {
        Screen screen;
        auto client = screen.client(QStringLiteral("Élodie"), QStringLiteral("Dupont"));
        auto quote = screen.add(DocumentKind::quote, client, QStringLiteral("D2026-0001"), 3);
        auto other = screen.client(QStringLiteral("Jean"), QStringLiteral("Maes"));
        auto draft = screen.add(DocumentKind::invoice, other, std::nullopt, 1);
        BillingView& view = screen.show();
        view.setSelection(quote);
        screen.editors.onOpen(draft);
        QCOMPARE(view.selection(), draft);
        QCOMPARE(screen.editors.made, 2);
        QCOMPARE(screen.editors.document, draft);

        screen.editors.onDeleted();
        QVERIFY(!view.selection());
        QVERIFY(qobject_cast<EmptyStateView*>(view.detail()));

        // Deleted with its client: no event loop turn needed.
        view.setSelection(draft);
        Library::remove(other, *screen.s.context);
        QVERIFY(draft->isDeleted());
        QVERIFY(!view.selection());
        QVERIFY(qobject_cast<EmptyStateView*>(view.detail()));

        // A pull that removes the selected document.
        view.setSelection(quote);
        screen.s.context->remove(quote);
        QVERIFY(!view.selection());
        Screen::settle();
        QVERIFY(screen.rows().isEmpty());
    }

    // Until an editor is assembled the selected document's place stays empty.
    void noEditorLeavesThePlaceEmpty()
    {
        Screen screen;
        auto quote = screen.add(DocumentKind::quote, nullptr, std::nullopt, 1);
        BillingView& view = screen.show(false);
        view.setSelection(quote);
        QCOMPARE(view.detail()->objectName(), QStringLiteral("documentEditorPlace"));
        QVERIFY(view.detail()->findChildren<QWidget*>().isEmpty());
    }

    // A request clears the search and the filter, selects the document and empties the slot.
    void aNavigationRequest()
    {
        Screen screen;
        auto client = screen.client(QStringLiteral("Élodie"), QStringLiteral("Dupont"));
        auto invoice = screen.add(DocumentKind::invoice, client, QStringLiteral("F2026-0001"), 2);
        BillingView& view = screen.show();
        view.setFilter(BillingFilter::Case::quote);
        view.setSearch(QStringLiteral("maes"));
        screen.navigator.open(invoice);
        QCOMPARE(view.selection(), invoice);
        QCOMPARE(view.search(), QString());
        QCOMPARE(view.filter(), BillingFilter(BillingFilter::Case::all));
        QVERIFY(!screen.navigator.document());
        QCOMPARE(view.listView()->selectedRecord(), invoice);
    }

    // A request made before the billing section is shown is taken when it is.
    void aRequestPendingBeforeTheSectionIsShown()
    {
        ShellHarness s;
        ContentView& content = s.show();
        auto invoice = std::make_shared<BillingDocument>(DocumentKind::invoice);
        s.context->insert(invoice);
        content.navigator()->setDocument(invoice);
        QCOMPARE(content.navigator()->document(), invoice);
        content.navigator()->setSection(AppSection::billing);
        QTRY_VERIFY(qobject_cast<BillingView*>(content.detail()));
        auto* billing = qobject_cast<BillingView*>(content.detail());
        QCOMPARE(billing->selection(), invoice);
        QVERIFY(!content.navigator()->document());
    }

    // The gear opens the library's billing settings.
    void theSettingsSheet()
    {
        Screen screen;
        BillingView& view = screen.show();
        QTest::mouseClick(view.findChild<QAbstractButton*>(QStringLiteral("billingSettingsButton")), Qt::LeftButton);
        QVERIFY(view.settingsSheet());
        QVERIFY(view.settingsSheet()->isVisible());
        QCOMPARE(view.settingsSheet()->settings(), BillingSettings::current(*screen.s.context, std::nullopt));
        view.settingsSheet()->doneButton()->click();
        QTRY_VERIFY(!view.settingsSheet());
    }
};

QTEST_MAIN(TestBillingView)
#include "tst_BillingView.moc"
