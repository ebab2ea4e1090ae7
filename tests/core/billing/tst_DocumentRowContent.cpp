/*
 * Checks what a row of the billing list holds for a document: symbol, title, buyer, total, status
 * badge and spoken text. Each test fills a BillingDocument in memory, hands it to
 * DocumentRowContent::of with the time of a fixed clock, and compares fields of the result. The
 * table varies kind, number and buyer, while the two other tests look at amounts and at the order
 * of the spoken parts.
 */
#include "BillingFixture.h"

#include "billing/DocumentRowContent.h"
#include "platform/Money.h"

#include <QTest>

class TestDocumentRowContent : public QObject {
    Q_OBJECT

private slots:
    void content_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("buyer");
        // Both company and name are filled, so the expected buyer shows that the company wins. The
        // next row has no company and falls back to the name.
        QTest::newRow("numbered invoice, company first") << "invoice"
                                                         << "F2026-0001"
                                                         << "Turbo SA"
                                                         << "Marc Lenoir"
                                                         << "doc.text.fill"
                                                         << "F2026-0001"
                                                         << "Turbo SA";
        QTest::newRow("draft quote, name") << "quote"
                                           << ""
                                           << ""
                                           << "Marc Lenoir"
                                           << "doc.text"
                                           << "Devis — brouillon"
                                           << "Marc Lenoir";
        QTest::newRow("draft credit note, no buyer") << "credit"
                                                     << ""
                                                     << ""
                                                     << ""
                                                     << "arrow.uturn.backward.circle"
                                                     << "Note de crédit — brouillon"
                                                     << "Sans client";
        // The word must give the same symbol and title as a draft invoice, so a kind that is not
        // recognised still yields a complete row.
        QTest::newRow("unknown kind reads as invoice") << "bill"
                                                       << ""
                                                       << ""
                                                       << ""
                                                       << "doc.text.fill"
                                                       << "Facture — brouillon"
                                                       << "Sans client";
    }

    void content()
    {
        QFETCH(QString, kind);
        QFETCH(QString, number);
        QFETCH(QString, company);
        QFETCH(QString, name);
        QFETCH(QString, symbol);
        QFETCH(QString, title);
        QFETCH(QString, buyer);
        BillingDocument document(DocumentKind::invoice);
        // The kind goes in as raw text, replacing the one given to the constructor, so the table
        // can also hold a word that is no known kind.
        document.setKindRaw(kind);
        // An empty cell stands for a draft: the number is left unset instead of being set to an
        // empty string.
        if (!number.isEmpty())
            document.setNumber(number);
        PartyInfo party;
        party.company = company;
        party.name = name;
        document.setBuyer(party);
        const DocumentRowContent content = DocumentRowContent::of(document, FixedClock().now());
        QCOMPARE(content.symbol, symbol);
        QCOMPARE(content.title, title);
        QCOMPARE(content.numbered, !number.isEmpty());
        QCOMPARE(content.buyer, buyer);
    }

    // The total with VAT over the lines, whatever was paid, and the VAT mode's rule.
    void totalWithVat()
    {
        BillingDocument document(DocumentKind::invoice);
        // The first line takes the fixture's default rate and comes to 12100 cents; the second, at
        // 6 %, comes to 5300. Together they make 174,00 €.
        document.setLines({BillingFixture::line(10000), BillingFixture::line(5000, 6)});
        // If the payment were deducted, the total below would be 14400 instead of 17400.
        document.setPaidCents(3000);
        const QDateTime now = FixedClock().now();
        QCOMPARE(DocumentRowContent::of(document, now).total, Money::format(12100 + 5300));
        // With reverse charge the same lines count without VAT: 10000 + 5000 = 15000.
        document.setVatMode(VatMode::reverseCharge);
        QCOMPARE(DocumentRowContent::of(document, now).total, Money::format(15000));
        QCOMPARE(DocumentRowContent::of(document, now).badge.label, QStringLiteral("BROUILLON"));
    }

    // A row is read as it is seen: a draft by its title, buyer, amount and status, in that order.
    void spokenAsSeen()
    {
        BillingDocument document(DocumentKind::invoice);
        document.setLines({BillingFixture::line(10000)});
        PartyInfo party;
        party.company = QStringLiteral("Garage Peeters SRL");
        document.setBuyer(party);
        // The amount spoken is the one with VAT, 12100 for a line of 10000, and the parts are
        // joined by a comma and a space.
        QCOMPARE(DocumentRowContent::of(document, FixedClock().now()).spoken(),
            QStringLiteral("Facture — brouillon, Garage Peeters SRL, ") + Money::format(12100)
                + QStringLiteral(", BROUILLON"));
    }
};

QTEST_GUILESS_MAIN(TestDocumentRowContent)
#include "tst_DocumentRowContent.moc"
