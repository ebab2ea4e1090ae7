/*
 * Checks the small value types a billing document is built from: the texts that stand for kinds,
 * VAT modes and statuses, the French status labels, the net amount of a line, and the JSON and
 * address forms of lines and parties. A slot with a _data twin runs once per row of the table its
 * twin fills and fetches the columns by name. The tests share no state, so their order does not
 * matter. Expected texts and amounts are literals, so changing a stored text or a rounding rule
 * makes a row fail here.
 */
#include "model/DocumentKind.h"
#include "model/DocumentLine.h"
#include "model/DocumentStatus.h"
#include "model/PartyInfo.h"
#include "model/VatMode.h"

#include <QJsonDocument>
#include <QTest>

class TestBillingValues : public QObject {
    Q_OBJECT

private slots:
    // Every text is tried against all three enums at once, so a row also proves that a text of one
    // enum is not taken for a value of another: "quote" must give a kind and neither a VAT mode
    // nor a status.
    void rawTextsBuildOnlyExactMatches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind"); // -1: no value
        QTest::addColumn<int>("vatMode"); // -1: no value
        QTest::addColumn<int>("status"); // -1: no value
        QTest::newRow("quote") << "quote" << int(DocumentKind::quote) << -1 << -1;
        QTest::newRow("credit") << "credit" << int(DocumentKind::credit) << -1 << -1;
        // Matching is exact: a capital, a leading space or an empty text gives no value instead of
        // a near match.
        QTest::newRow("capital") << "Quote" << -1 << -1 << -1;
        QTest::newRow("leading space") << " quote" << -1 << -1 << -1;
        QTest::newRow("empty") << "" << -1 << -1 << -1;
        QTest::newRow("reverseCharge") << "reverseCharge" << -1 << int(VatMode::reverseCharge) << -1;
        QTest::newRow("reverse_charge") << "reverse_charge" << -1 << -1 << -1;
        // The text and the enumerator differ here because export is a reserved word in C++. The
        // text "export" is what must stay stable.
        QTest::newRow("export") << "export" << -1 << int(VatMode::exportSale) << -1;
        QTest::newRow("credited") << "credited" << -1 << -1 << int(DocumentStatus::credited);
        QTest::newRow("Draft") << "Draft" << -1 << -1 << -1;
    }

    void rawTextsBuildOnlyExactMatches()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(int, vatMode);
        QFETCH(int, status);
        const auto k = fromRawText<DocumentKind>(text);
        const auto v = fromRawText<VatMode>(text);
        const auto s = fromRawText<DocumentStatus>(text);
        // An empty result is turned into -1 so that it can be compared with the int column. This
        // works as long as no enumerator has the value -1.
        QCOMPARE(k ? int(*k) : -1, kind);
        QCOMPARE(v ? int(*v) : -1, vatMode);
        QCOMPARE(s ? int(*s) : -1, status);
    }

    void rawTextsRoundTripInDeclaredOrder()
    {
        // The literal lists fix both the spelling and the order that allCases gives. Adding,
        // renaming or moving a kind or a VAT mode has to be matched here.
        QStringList kinds;
        for (DocumentKind kind : allCases<DocumentKind>())
            kinds << rawText(kind);
        QCOMPARE(kinds, QStringList({"quote", "invoice", "credit"}));
        QStringList modes;
        for (VatMode mode : allCases<VatMode>())
            modes << rawText(mode);
        QCOMPARE(modes, QStringList({"standard", "franchise", "reverseCharge", "export"}));
        // For statuses the round trip alone is checked, not their order or their spelling.
        for (DocumentStatus status : allCases<DocumentStatus>())
            QCOMPARE(fromRawText<DocumentStatus>(rawText(status)), status);
        // The overload with a second argument returns that argument when the text matches nothing,
        // so the caller gets a plain value.
        QCOMPARE(fromRawText(u"nonsense", DocumentKind::invoice), DocumentKind::invoice);
    }

    void statusLabels_data()
    {
        // The first column holds the raw text of a status; the other three hold its label on a
        // quote, an invoice and a credit note.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("credit");
        QTest::newRow("draft") << "draft"
                               << "Brouillon"
                               << "Brouillon"
                               << "Brouillon";
        // The one status whose label differs for all three kinds, which is why the label needs the
        // kind as well as the status.
        QTest::newRow("issued") << "issued"
                                << "Envoyé"
                                << "À payer"
                                << "Émise";
        QTest::newRow("accepted") << "accepted"
                                  << "Accepté"
                                  << "Accepté"
                                  << "Accepté";
        QTest::newRow("refused") << "refused"
                                 << "Refusé"
                                 << "Refusé"
                                 << "Refusé";
        QTest::newRow("invoiced") << "invoiced"
                                  << "Facturé"
                                  << "Facturé"
                                  << "Facturé";
        // A paid credit note is money given back, so it reads "Remboursée" where the other two
        // kinds read "Payée".
        QTest::newRow("paid") << "paid"
                              << "Payée"
                              << "Payée"
                              << "Remboursée";
        QTest::newRow("credited") << "credited"
                                  << "Créditée"
                                  << "Créditée"
                                  << "Créditée";
    }

    void statusLabels()
    {
        QFETCH(QString, status);
        QFETCH(QString, quote);
        QFETCH(QString, invoice);
        QFETCH(QString, credit);
        // The result is dereferenced without a check, so the status column must hold exact raw
        // texts; a misspelt row would not fail cleanly.
        const DocumentStatus s = *fromRawText<DocumentStatus>(status);
        QCOMPARE(documentStatusLabel(s, DocumentKind::quote), quote);
        QCOMPARE(documentStatusLabel(s, DocumentKind::invoice), invoice);
        QCOMPARE(documentStatusLabel(s, DocumentKind::credit), credit);
    }

    void lineNetAmount_data()
    {
        // The net is the unit price times the quantity, less the discount in percent, rounded to a
        // whole cent: 12000 × 1 less 10 % gives 10800.
        QTest::addColumn<qint64>("unitCents");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("discount");
        QTest::addColumn<qint64>("net");
        QTest::newRow("two at 49.99") << qint64(4999) << 2.0 << 0.0 << qint64(9998);
        QTest::newRow("10 % off") << qint64(12000) << 1.0 << 10.0 << qint64(10800);
        QTest::newRow("12.5 % off") << qint64(1000) << 1.0 << 12.5 << qint64(875);
        // 333 × 1.5 is 499.5, which goes up to 500. The next row mirrors it: -499.5 goes to -500,
        // away from zero, so a line and its reversal cancel out exactly.
        QTest::newRow("half up") << qint64(333) << 1.5 << 0.0 << qint64(500);
        QTest::newRow("half away from zero, negative") << qint64(-333) << 1.5 << 0.0 << qint64(-500);
        QTest::newRow("0.5 cent") << qint64(1) << 0.5 << 0.0 << qint64(1);
        QTest::newRow("-0.5 cent") << qint64(-1) << 0.5 << 0.0 << qint64(-1);
        QTest::newRow("499.5 cents") << qint64(999) << 0.5 << 0.0 << qint64(500);
        QTest::newRow("quantity 0") << qint64(5000) << 0.0 << 0.0 << qint64(0);
        QTest::newRow("price 0") << qint64(0) << 3.0 << 0.0 << qint64(0);
        QTest::newRow("100 % off") << qint64(5000) << 1.0 << 100.0 << qint64(0);
        // The discount is not capped at 100: 5000 less 150 % is 5000 × -0.5, a net of -2500.
        QTest::newRow("over 100 % off") << qint64(5000) << 1.0 << 150.0 << qint64(-2500);
        // The product is about 9e28, far above the largest qint64 of about 9.2e18. Converting such
        // a double to an integer is undefined in C++, so the amount must be held at the maximum
        // before the conversion.
        QTest::newRow("absurd quantity stays defined")
            << qint64(9000000000000000000) << 1e10 << 0.0 << std::numeric_limits<qint64>::max();
    }

    void lineNetAmount()
    {
        QFETCH(qint64, unitCents);
        QFETCH(double, quantity);
        QFETCH(double, discount);
        QFETCH(qint64, net);
        // The VAT rate keeps its default of 21, and no expected amount contains VAT: the net does
        // not depend on the rate.
        DocumentLine line;
        line.unitCents = unitCents;
        line.quantity = quantity;
        line.discountPercent = discount;
        QCOMPARE(line.netCents(), net);
    }

    void lineDefaultsAndJsonRoundTrip()
    {
        const DocumentLine fresh;
        QCOMPARE(fresh.quantity, 1.0);
        QCOMPARE(fresh.unitCents, 0);
        QCOMPARE(fresh.vatRate, 21.0);
        QCOMPARE(fresh.discountPercent, 0.0);
        QVERIFY(!fresh.id.isNull());
        // The id is made anew for each line; a shared default id would make two new lines look
        // like the same one.
        QVERIFY(DocumentLine().id != fresh.id);

        DocumentLine line;
        // The values are picked to be easily lost on the way: accents, quotation marks and a line
        // feed in the text, a negative fractional quantity and a fractional discount.
        line.description = QStringLiteral("Reprogrammation « Stage 1 »\nligne 2");
        line.quantity = -1.5;
        line.unitCents = 12345;
        line.vatRate = 6;
        line.discountPercent = 12.5;
        const QJsonObject json = line.toJson();
        // QJsonObject gives its keys sorted, so the expected list is alphabetical whatever order
        // toJson inserts them in.
        QCOMPARE(
            json.keys(), QStringList({"description", "discountPercent", "id", "quantity", "unitCents", "vatRate"}));
        QCOMPARE(json.value("id").toString(), line.id.toString(QUuid::WithoutBraces).toUpper());
        // The object goes through real JSON text and back, so the escaping and the number format
        // are tested too, not just the copying of fields.
        const auto back = DocumentLine::fromJson(QJsonDocument::fromJson(QJsonDocument(json).toJson()).object());
        QVERIFY(back.has_value());
        QCOMPARE(*back, line);
    }

    void lineJsonRejectsMissingOrWrongKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("replacement"); // Undefined: the key is removed
        for (const char* key : {"id", "description", "quantity", "unitCents", "vatRate", "discountPercent"})
            QTest::newRow(qPrintable(QStringLiteral("missing %1").arg(QLatin1String(key))))
                << QString::fromLatin1(key) << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("quantity as text") << "quantity" << QJsonValue("1");
        // Cents are whole numbers: 12.5 is refused, not rounded or cut off.
        QTest::newRow("fractional cents") << "unitCents" << QJsonValue(12.5);
        QTest::newRow("id not a uuid") << "id" << QJsonValue("line-1");
        QTest::newRow("description null") << "description" << QJsonValue(QJsonValue::Null);
    }

    void lineJsonRejectsMissingOrWrongKeys()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, replacement);
        // Starting from a valid line leaves the changed key as the sole reason for a refusal.
        QJsonObject json = DocumentLine().toJson();
        if (replacement.isUndefined())
            json.remove(key);
        else
            json.insert(key, replacement);
        QVERIFY(!DocumentLine::fromJson(json).has_value());
        // One bad line after a good one refuses the whole array, so a document is never read with
        // lines silently dropped.
        QVERIFY(!DocumentLine::fromJsonArray(QJsonArray{DocumentLine().toJson(), json}).has_value());
    }

    void partyJson()
    {
        PartyInfo party;
        QCOMPARE(party.country, QStringLiteral("Belgique"));
        party.name = "Éloïse Dupont";
        party.iban = "BE68 5390 0754 7034";
        party.website = "https://exemple.be/?a=1&b=2";
        const QJsonObject json = party.toJson();
        // The count guards the format: a field added to the JSON must be counted here, and the
        // loop below then requires it when reading.
        QCOMPARE(json.size(), 12);
        QCOMPARE(PartyInfo::fromJson(json), party);

        for (const QString& key : json.keys()) {
            QJsonObject missing = json;
            missing.remove(key);
            QVERIFY2(!PartyInfo::fromJson(missing).has_value(), qPrintable(key));
        }
        QJsonObject wrongType = json;
        // A number is not converted to text; a phone stored as a number refuses the whole party.
        wrongType.insert("phone", 470123456);
        QVERIFY(!PartyInfo::fromJson(wrongType).has_value());
    }

    void partyAddressLines_data()
    {
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("postalCode");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QStringList>("lines");
        // Postal code and city share one line, and parts left empty give no line and no stray
        // space.
        QTest::newRow("full") << "Rue Haute 12"
                              << "1000"
                              << "Bruxelles"
                              << "Belgique" << QStringList({"Rue Haute 12", "1000 Bruxelles", "Belgique"});
        QTest::newRow("city and default country") << ""
                                                  << ""
                                                  << "Namur"
                                                  << "Belgique" << QStringList({"Namur", "Belgique"});
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "" << QStringList();
        // The street is taken as it stands, unlike the line of postal code and city, which loses
        // blanks at its ends in the rows below.
        QTest::newRow("street of spaces is kept") << "   "
                                                  << ""
                                                  << ""
                                                  << "" << QStringList({"   "});
        QTest::newRow("postal code alone") << ""
                                           << "4000"
                                           << ""
                                           << "" << QStringList({"4000"});
        QTest::newRow("tabs and no-break spaces trimmed") << ""
                                                          << "\t\u00A04000"
                                                          << "Liège\u202F"
                                                          << "" << QStringList({"4000 Liège"});
        // The trimming spares line feeds, so QString::trimmed, which strips them, could not
        // replace it.
        QTest::newRow("line feed kept") << ""
                                        << ""
                                        << "Liège\n"
                                        << "" << QStringList({"Liège\n"});
    }

    void partyAddressLines()
    {
        QFETCH(QString, street);
        QFETCH(QString, postalCode);
        QFETCH(QString, city);
        QFETCH(QString, country);
        QFETCH(QStringList, lines);
        // All four fields are set, even to an empty text, because a new party already has
        // "Belgique" as its country and would otherwise give an extra line.
        PartyInfo party;
        party.street = street;
        party.postalCode = postalCode;
        party.city = city;
        party.country = country;
        QCOMPARE(party.addressLines(), lines);
    }
};

// Runs the slots without a GUI. The generated moc file is included below because the Q_OBJECT
// class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestBillingValues)
#include "tst_BillingValues.moc"
