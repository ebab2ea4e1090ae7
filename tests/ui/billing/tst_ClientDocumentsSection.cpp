/*
 * Exercises a client's documents section as a user meets it: the empty state, the order of the
 * rows, and the sheet that opens on one document. Each test builds a Section, which puts a client
 * in the store, adds documents through add() and then calls show(). The clicks and callbacks that
 * follow are checked both on the widgets and on the records. The editor inside the sheet is a fake
 * that records the document it was given and keeps the callbacks, so a test can act as the editor
 * by calling them.
 */
#include "../shell/ShellHarness.h"
#include "FakeDocumentEditor.h"
#include "TestPaths.h"

#include "billing/ClientDocumentsSection.h"
#include "billing/DocumentRow.h"
#include "billing/DocumentSheet.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "model/BillingDocument.h"
#include "model/Client.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// A client's documents section over the harness's store, with the fake editor in its sheets.
struct Section {
    // Declaration order matters here: members are destroyed in reverse, so the view goes first,
    // while the client, the fake editors and the harness it was built on still exist. Keep the
    // view last when adding a member.
    ShellHarness s;
    FakeDocumentEditor editors;
    std::shared_ptr<Client> client = std::make_shared<Client>();
    std::unique_ptr<ClientDocumentsSection> view;

    Section()
    {
        client->setFirstName(QStringLiteral("Élodie"));
        client->setLastName(QStringLiteral("Dupont"));
        s.context->insert(client);
    }

    // Builds the view on the current store and wires the fake editor's factory into its actions.
    // The reference stays valid until the Section dies or show() is called again, since a second
    // call replaces the view.
    ClientDocumentsSection& show()
    {
        ScreenWiring wiring;
        wiring.actions.documentEditor = editors.factory();
        view = std::make_unique<ClientDocumentsSection>(s.environment(), wiring, s.context, client);
        view->resize(640, 320);
        view->show();
        return *view;
    }

    // Runs the event loop twice, so that work queued while the first pass was handling its events
    // is done by the second.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The number decides the state: with one, the document is issued and dated at the start of its
    // creation day; with nullopt it keeps the status and issue date it was constructed with. The
    // single line has 21 % VAT, so the default 10000 cents net shows as 121,00 € in a row.
    std::shared_ptr<BillingDocument> add(
        DocumentKind kind, std::optional<QString> number, int daysAgo, qint64 netCents = 10000)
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
        }
        s.context->insert(document);
        document->setClient(client);
        return document;
    }

    // Reads the documents back from the row widgets, top to bottom, so that a test compares what
    // is displayed and not what the store holds.
    QList<std::shared_ptr<BillingDocument>> rows() const
    {
        QList<std::shared_ptr<BillingDocument>> shown;
        for (DocumentRow* row : view->rows())
            shown << row->document();
        return shown;
    }
};

} // namespace

class TestClientDocumentsSection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    void aClientWithoutDocuments()
    {
        Section section;
        ClientDocumentsSection& view = section.show();
        QVERIFY(view.rows().isEmpty());
        auto* card = view.findChild<QWidget*>(QStringLiteral("noDocuments"));
        // isVisibleTo() asks whether the card would show if the section did, so the answer doesn't
        // depend on the section's window being on screen.
        QVERIFY(card->isVisibleTo(&view));
        QCOMPARE(card->findChild<QLabel*>()->text(),
            QStringLiteral("Aucun document pour ce client. Rien n’est facturé automatiquement."));
        QCOMPARE(view.findChild<QPushButton*>(QStringLiteral("newQuote"))->text(), QStringLiteral("Nouveau devis"));
        QCOMPARE(
            view.findChild<QPushButton*>(QStringLiteral("newInvoice"))->text(), QStringLiteral("Nouvelle facture"));
    }

    // Latest first; the rows follow the documents as they are edited; a click anywhere on the row opens it.
    void rowsInOrderFollowingTheStore()
    {
        // Added out of order on purpose: ages of 20, 2, 5 and 5 days must come out as 2, 5, 5, 20.
        // The two documents of the same age are expected in the order they were added.
        Section section;
        auto older = section.add(DocumentKind::invoice, QStringLiteral("F2026-0001"), 20);
        auto draft = section.add(DocumentKind::quote, std::nullopt, 2);
        auto sameDayFirst = section.add(DocumentKind::credit, QStringLiteral("NC2026-0001"), 5);
        auto sameDaySecond = section.add(DocumentKind::invoice, QStringLiteral("F2026-0002"), 5);
        ClientDocumentsSection& view = section.show();
        QCOMPARE(section.rows(), (QList{draft, sameDayFirst, sameDaySecond, older}));
        QVERIFY(!view.findChild<QWidget*>(QStringLiteral("noDocuments"))->isVisibleTo(&view));
        QCOMPARE(view.rows().first()->content().title, QStringLiteral("Devis — brouillon"));
        QCOMPARE(view.rows().first()->content().total, QStringLiteral("121,00\u00a0€"));

        // The pointer is kept to prove that an edit updates the existing row and doesn't rebuild
        // it. Doubling the net to 20000 cents gives 20000 × 1,21 = 24200, shown as 242,00 €.
        DocumentRow* row = view.rows().first();
        DocumentLine line = draft->lines().first();
        line.unitCents = 20000;
        draft->setLines({line});
        Section::settle();
        QCOMPARE(view.rows().first(), row);
        QCOMPARE(row->content().total, QStringLiteral("242,00\u00a0€"));

        // The empty middle of the row takes the click too.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
        QVERIFY(view.sheet());
        QCOMPARE(view.sheet()->document(), draft);
        QCOMPARE(section.editors.document, draft);

        const QImage image = view.grab().toImage();
        QVERIFY(image.save(QDir(TestPaths::outputDir(QStringLiteral("billing"))).filePath("client-documents.png")));
    }

    // "Nouvelle facture" drafts an invoice for the client and opens it; Escape closes the sheet and the draft
    // stays, at the top of the list.
    void aNewInvoiceOpensInTheSheet()
    {
        Section section;
        auto older = section.add(DocumentKind::invoice, QStringLiteral("F2026-0001"), 20);
        ClientDocumentsSection& view = section.show();
        QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("newInvoice")), Qt::LeftButton);
        // A QPointer becomes null when its widget is destroyed, which is how these tests see that
        // a sheet has really gone and isn't merely hidden.
        QPointer<DocumentSheet> sheet = view.sheet();
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->size(), QSize(1040, 780));
        const auto draft = sheet->document();
        QCOMPARE(draft->kind(), DocumentKind::invoice);
        QCOMPARE(draft->client(), section.client);
        QVERIFY(!draft->number());
        QCOMPARE(sheet->editor(), section.editors.widget.data());
        // The window is named after its document, and follows its number.
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Facture — brouillon"));
        draft->setNumber(QStringLiteral("F2026-0002"));
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Facture F2026-0002"));
        // Takes the number off again, so that the picture below and the rest of the test deal with
        // an unnumbered draft.
        draft->setNumber(std::nullopt);

        const QImage image = sheet->grab().toImage();
        QVERIFY(image.save(QDir(TestPaths::outputDir(QStringLiteral("billing"))).filePath("document-sheet.png")));

        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!sheet);
        Section::settle();
        QVERIFY(!draft->isDeleted());
        QCOMPARE(section.rows(), (QList{draft, older}));
    }

    // The editor's new document takes the sheet's place without closing it; its deletion closes it.
    void theSheetFollowsTheEditor()
    {
        Section section;
        auto quote = section.add(DocumentKind::quote, QStringLiteral("D2026-0001"), 3);
        auto invoice = section.add(DocumentKind::invoice, std::nullopt, 1);
        ClientDocumentsSection& view = section.show();
        view.open(quote);
        QPointer<DocumentSheet> sheet = view.sheet();
        QCOMPARE(section.editors.made, 1);
        QPointer<QWidget> first = section.editors.widget;

        // Plays the editor asking its host to show another document. The sheet stays the same
        // object, while a second editor is made for the invoice and the first is destroyed,
        // possibly only once the event loop has run, hence the wait.
        section.editors.onOpen(invoice);
        QCOMPARE(sheet->document(), invoice);
        QVERIFY(sheet->isVisible());
        QCOMPARE(section.editors.made, 2);
        QCOMPARE(section.editors.document, invoice);
        QTRY_VERIFY(!first);

        section.editors.onDeleted();
        QTRY_VERIFY(!sheet);

        // A document that leaves the store while its sheet is open closes the sheet too.
        view.open(invoice);
        sheet = view.sheet();
        QVERIFY(sheet->isVisible());
        // Removes the record behind the section's back: neither the sheet nor the editor asked for
        // it, so only the section's own watch on the store can close the sheet and drop the row.
        section.s.context->remove(invoice);
        QTRY_VERIFY(!sheet);
        Section::settle();
        QCOMPARE(section.rows(), QList{quote});
    }

    // "Fermer" closes the sheet and keeps the document.
    void closeKeepsTheDocument()
    {
        Section section;
        auto quote = section.add(DocumentKind::quote, std::nullopt, 3);
        ClientDocumentsSection& view = section.show();
        view.open(quote);
        QPointer<DocumentSheet> sheet = view.sheet();
        QCOMPARE(sheet->closeButton()->text(), QStringLiteral("Fermer"));
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet);
        QVERIFY(!quote->isDeleted());
    }
};

QTEST_MAIN(TestClientDocumentsSection)
#include "tst_ClientDocumentsSection.moc"
