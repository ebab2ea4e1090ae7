/*
 * Checks the CSV files of the accounting export byte for byte, then the rules behind their cells
 * one at a time. The golden rows hold a file written by the export, the same file spelled out by
 * hand and the cell count of each row, and one test function compares all three. The later tests
 * take the edges that the golden files don't reach: empty lists, quoting and the formula guard,
 * extreme amounts, dates in several locales, lateness buckets and the last rows of the VAT
 * summary. They share the default locale as global state, so a test that changes it has to put
 * fr_BE back.
 */
#include "AccountingFixture.h"

#include "accounting/AccountingCSV.h"
#include "billing/PeriodFigures.h"

#include <QLocale>
#include <QTest>

#include <limits>

using namespace AccountingExport;
using F = FiguresFixture;

namespace {

// The rows of a file, for files whose cells hold no quoting.
QList<QStringList> rowsOf(const QByteArray& file)
{
    // The first 3 bytes are the byte order mark and are skipped. The split doesn't know about
    // quotes, so a quoted cell holding a semicolon would be cut in two. An empty line becomes an
    // empty list, where a plain split would give a list with one empty cell; buckets() relies on
    // that to recognise the blank row.
    QList<QStringList> rows;
    for (const QString& line : QString::fromUtf8(file.mid(3)).split(QStringLiteral("\r\n")))
        rows.append(line.isEmpty() ? QStringList() : line.split(u';'));
    return rows;
}

QByteArray file(const QStringList& lines)
{
    // The line end goes between rows and not after the last one, so the expected files end without
    // a line break, as strictCellCounts() also demands.
    return "\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8();
}

std::shared_ptr<BillingDocument> openInvoice(const QString& number)
{
    // Without a company or a VAT number the buyer appears as "Anne Lebrun" in the aged balance,
    // with an empty second cell. The amount still due and the days late are not taken from this
    // document: the tests give them to Receivable directly.
    auto document = F::made(DocumentKind::invoice, number, F::at(2026, 1, 5), {F::line(10000)});
    document->setDueDate(F::at(2026, 2, 5));
    document->setReminderCount(2);
    return document;
}

} // namespace

class TestAccountingCSV : public QObject {
    Q_OBJECT

private slots:
    // Date cells follow the default locale, as dates_data() shows, so it's pinned here: the
    // expected files would otherwise depend on the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("fr_BE"))); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void goldenFiles_data()
    {
        QTest::addColumn<QByteArray>("actual");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QList<int>>("cellCounts");

        // The same two lists feed the journals, the payments file and the VAT grids, so the
        // expected amounts of these rows can be checked against each other.
        const auto documents = AccountingFixture::documents();
        const auto expenses = AccountingFixture::expenses();

        // A credit note counts negatively, so the total is 180,00 - 100,00 + 500,00 + 30,00 =
        // 610,00 net and 28,10 - 21,00 = 7,10 VAT. The paid column keeps its positive 121,00. The
        // total row stops after its last amount, hence 16 cells under 22 headings, and the blank
        // row counts 0.
        QTest::newRow("sales journal")
            << journalCSV(documents)
            << file({QStringLiteral(
                         "Date;Type;Numéro;Client;N° TVA client;Régime TVA;Base 21 %;TVA 21 %;Base 12 %;TVA 12 %;"
                         "Base 6 %;TVA 6 %;Base 0 % / exonérée;Total HTVA;Total TVA;Total TVAC;Échéance;Payé;"
                         "Date de paiement;Statut;Communication;Document lié"),
                   QStringLiteral(
                       "02/03/2026;Facture;2026-001;\"Garage Dupont; Fils\";BE0123456789;TVA belge;100,00;21,00;"
                       "0,00;0,00;50,00;3,00;10,00;180,00;28,10;208,10;16/03/2026;50,00;10/03/2026;À payer;"
                       "+++123/4567/89012+++;"),
                   QStringLiteral(
                       "05/03/2026;Note de crédit;2026-002;\"Garage Dupont; Fils\";BE0123456789;TVA belge;"
                       "-100,00;-21,00;0,00;0,00;0,00;0,00;0,00;-100,00;-21,00;-121,00;;121,00;12/03/2026;Émise;;"
                       "2026-001"),
                   QStringLiteral(
                       "09/03/2026;Facture;2026-003;'=Firma GmbH;DE123456789;Autoliquidation (client pro UE);"
                       "0,00;0,00;0,00;0,00;0,00;0,00;500,00;500,00;0,00;500,00;;0,00;;À payer;;"),
                   QStringLiteral(
                       "11/03/2026;Facture;2026-004;;;Exportation hors UE;0,00;0,00;0,00;0,00;0,00;0,00;30,00;"
                       "30,00;0,00;30,00;;0,00;;À payer;;"),
                   QString(), QStringLiteral(";TOTAL;4 document(s);;;;;;;;;;;610,00;7,10;617,10")})
            << QList<int>{22, 22, 22, 22, 22, 0, 16};

        // The received credit note lowers every total: 100,00 - 20,00 = 80,00 net, 21,00 - 1,20 =
        // 19,80 VAT and 10,50 - 1,20 = 9,30 deductible. The line feed in "Filtres\nhuile" stays
        // inside its quotes, so python3 still sees one row of 15 cells. The second expense has a
        // receipt name without a digest, and its receipt cell is expected to stay empty.
        QTest::newRow("purchase journal")
            << purchasesCSV(expenses)
            << file({QStringLiteral(
                         "Date;Type;Fournisseur;N° TVA fournisseur;N° facture;Description;Catégorie;Base HTVA;"
                         "Taux TVA;TVA;TVA déductible;Total TVAC;Payé;Date de paiement;Justificatif"),
                   QStringLiteral(
                       "03/03/2026;Facture d’achat;\"Bosch \"\"Pro\"\"\";BE0999999999;A-17;\"Filtres\nhuile\";"
                       "Marchandises;100,00;21 %;21,00;10,50;121,00;oui;04/03/2026;facture.pdf"),
                   QStringLiteral("20/03/2026;Note de crédit reçue;Würth;;'-5;;Services / frais;-20,00;6 %;-1,20;-1,20;"
                                  "-21,20;non;;"),
                   QString(), QStringLiteral(";TOTAL;2 pièce(s);;;;;80,00;;19,80;9,30;99,80")})
            << QList<int>{15, 15, 15, 0, 12};

        // Money paid back on a credit note is negative in the received column, while its document
        // total stays positive: 50,00 - 121,00 = -71,00.
        QTest::newRow("payments")
            << paymentsCSV({documents[0], documents[1]})
            << file({QStringLiteral("Date de paiement;Type;Numéro;Client;Montant reçu;Total TVAC;Communication"),
                   QStringLiteral(
                       "10/03/2026;Facture;2026-001;\"Garage Dupont; Fils\";50,00;208,10;+++123/4567/89012+++"),
                   QStringLiteral("12/03/2026;Note de crédit;2026-002;\"Garage Dupont; Fils\";-121,00;121,00;"),
                   QString(), QStringLiteral(";TOTAL;;;-71,00")})
            << QList<int>{7, 7, 7, 0, 5};

        // An invoice that isn't due yet, here at -3 days, shows 0 days late and not a negative
        // number. The second invoice has the same lines as the first but shows 5,00, since the
        // amount comes from the Receivable. The subtotals line up under the bucket and amount
        // columns, which makes rows of 8 cells.
        QTest::newRow("aged balance")
            << receivablesCSV({Receivable{openInvoice(QStringLiteral("2026-010")), 12100, 45},
                   Receivable{openInvoice(QStringLiteral("2026-011")), 500, -3}})
            << file({QStringLiteral(
                         "Client;N° TVA;Facture;Date;Échéance;Jours de retard;Tranche;Reste dû;Rappels envoyés"),
                   QStringLiteral("Anne Lebrun;;2026-010;05/01/2026;05/02/2026;45;31 à 60 jours;121,00;2"),
                   QStringLiteral("Anne Lebrun;;2026-011;05/01/2026;05/02/2026;0;Pas encore échue;5,00;2"), QString(),
                   QStringLiteral(";;;;;;31 à 60 jours;121,00"), QStringLiteral(";;;;;;Pas encore échue;5,00"),
                   QStringLiteral(";;;;;;TOTAL;126,00")})
            << QList<int>{9, 9, 9, 0, 8, 8, 8};

        QStringList vatLines{QStringLiteral("Récapitulatif TVA — T1 2026"),
            QStringLiteral(
                "Indicatif, établi à partir de vos factures, notes de crédit et dépenses encodées. À valider "
                "par votre comptable."),
            QString(), QStringLiteral("Grille;Libellé;Montant (EUR)")};
        const VatGrids fixtureGrids = PeriodFigures::grids(documents, expenses);
        // One amount for each grid, in the order of rows(). The codes and labels are taken from
        // the grids themselves, so this test fixes the amounts and their order but not the wording
        // of the labels.
        const QStringList amounts{QStringLiteral("30,00"), QStringLiteral("50,00"), QStringLiteral("0,00"),
            QStringLiteral("100,00"), QStringLiteral("500,00"), QStringLiteral("30,00"), QStringLiteral("100,00"),
            QStringLiteral("100,00"), QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("20,00"),
            QStringLiteral("28,10"), QStringLiteral("1,20"), QStringLiteral("10,50"), QStringLiteral("21,00")};
        const QList<VatGrids::Row> gridRows = fixtureGrids.rows();
        // value() gives an empty string past the end of the list, so a grid added without an
        // amount here makes the comparison fail instead of reading out of range.
        for (qsizetype i = 0; i < gridRows.size(); ++i)
            vatLines << gridRows[i].code + u';' + gridRows[i].label + u';' + amounts.value(i);
        // Due is 28,10 + 1,20 = 29,30 and deductible is 10,50 + 21,00 = 31,50. The difference of
        // -2,20 is written without its sign, under code 72 instead of 71.
        vatLines << QString() << QStringLiteral("XX;Total des taxes dues (54 + 63);29,30")
                 << QStringLiteral("YY;Total des taxes déductibles (59 + 64);31,50")
                 << QStringLiteral("72;Sommes dues par l’État;2,20") << QString()
                 << QStringLiteral(";Date limite habituelle de dépôt : 20/04/2026 (à confirmer avec votre comptable).");
        // The counts stand for title, notice, blank row and headings, then 15 grids, a blank row,
        // the three balance rows, another blank row and the deadline. The commas in the notice
        // don't split it, because only the semicolon separates cells.
        QTest::newRow("VAT summary") << vatCSV(fixtureGrids, AccountingFixture::quarter()) << file(vatLines)
                                     << QList<int>{
                                            1, 1, 0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0, 3, 3, 3, 0, 2};

        // With false as last argument the fourth column holds the service code S; with true, as in
        // the next row, it holds the VAT amount.
        const QList<CustomerTotal> intra{CustomerTotal{u"DE123456789"_qs, u"=Firma GmbH"_qs, 50000, 0}};
        QTest::newRow("intra-community listing")
            << customersCSV(intra, QStringLiteral("Relevé intracommunautaire (services, code S)"), false)
            << file({QStringLiteral("Relevé intracommunautaire (services, code S)"), QString(),
                   QStringLiteral("N° TVA;Client;Montant HTVA;Code"),
                   QStringLiteral("DE123456789;'=Firma GmbH;500,00;S")})
            << QList<int>{1, 0, 4, 4};

        // The title is a cell of its own on the first row and is written as passed in; the 250 €
        // it mentions filters nothing here, as the 80,00 customer is still listed.
        QTest::newRow("annual listing") << customersCSV(
            {CustomerTotal{QStringLiteral("BE0123456789"), QStringLiteral("Garage Dupont; Fils"), 8000, 700}},
            QStringLiteral("Listing annuel des clients assujettis 2026 (≥ 250 € HTVA)"), true)
                                        << file({QStringLiteral(
                                                     "Listing annuel des clients assujettis 2026 (≥ 250 € HTVA)"),
                                               QString(), QStringLiteral("N° TVA;Client;Chiffre d’affaires HTVA;TVA"),
                                               QStringLiteral("BE0123456789;\"Garage Dupont; Fils\";80,00;7,00")})
                                        << QList<int>{1, 0, 4, 4};
    }

    void goldenFiles()
    {
        QFETCH(QByteArray, actual);
        QFETCH(QByteArray, expected);
        QFETCH(QList<int>, cellCounts);
        // The text is compared first because its failure message is readable. The comparison of
        // the raw bytes still has to follow, since decoding can hide differences: invalid
        // sequences, for example, become replacement characters.
        QCOMPARE(QString::fromUtf8(actual), QString::fromUtf8(expected));
        QCOMPARE(actual, expected);
        // No expected list is empty, so a file that python3 refuses fails here as well.
        QCOMPARE(AccountingFixture::strictCellCounts(actual), cellCounts);
    }

    void emptyLists_data()
    {
        QTest::addColumn<QByteArray>("actual");
        QTest::addColumn<QString>("tail");
        // A file without rows keeps its headings, the blank row and a total of zero. Comparing
        // only the tail leaves the headings to the golden files.
        QTest::newRow("sales") << journalCSV({})
                               << QStringLiteral("\r\n\r\n;TOTAL;0 document(s);;;;;;;;;;;0,00;0,00;0,00");
        QTest::newRow("purchases") << purchasesCSV({})
                                   << QStringLiteral("\r\n\r\n;TOTAL;0 pièce(s);;;;;0,00;;0,00;0,00;0,00");
        QTest::newRow("payments") << paymentsCSV({}) << QStringLiteral("Communication\r\n\r\n;TOTAL;;;0,00");
        // Without receivables there are no bucket subtotals, so the total comes right after the
        // blank row.
        QTest::newRow("receivables") << receivablesCSV({}) << QStringLiteral("Rappels envoyés\r\n\r\n;;;;;;TOTAL;0,00");
        // The customer listing has no total row: an empty one ends with its headings.
        QTest::newRow("listing") << customersCSV({}, QStringLiteral("T"), true)
                                 << QStringLiteral("T\r\n\r\nN° TVA;Client;Chiffre d’affaires HTVA;TVA");
    }

    void emptyLists()
    {
        QFETCH(QByteArray, actual);
        QFETCH(QString, tail);
        QVERIFY2(QString::fromUtf8(actual).endsWith(tail), actual.constData());
    }

    void cells_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("isText"); // goes through the formula guard first
        QTest::addColumn<QString>("written");

        QTest::newRow("plain") << QStringLiteral("Garage") << true << QStringLiteral("Garage");
        QTest::newRow("semicolon") << QStringLiteral("a;b") << true << QStringLiteral("\"a;b\"");
        QTest::newRow("quote") << QStringLiteral("le \"pro\"") << true << QStringLiteral("\"le \"\"pro\"\"\"");
        QTest::newRow("line feed") << QStringLiteral("a\nb") << true << QStringLiteral("\"a\nb\"");
        // A carriage return alone is enough to need quotes, even without a line feed after it.
        QTest::newRow("lone CR inside") << QStringLiteral("a\rb") << true << QStringLiteral("\"a\rb\"");
        // The comma is an ordinary character here, so a text or an amount such as 12,50 needs no
        // quotes.
        QTest::newRow("comma") << QStringLiteral("a, b") << true << QStringLiteral("a, b");
        QTest::newRow("edge spaces") << QStringLiteral(" a ") << true << QStringLiteral(" a ");
        QTest::newRow("empty") << QString() << true << QString();
        // A text starting with =, +, -, @, a tab or a carriage return could be taken for a formula
        // by a spreadsheet, so an apostrophe goes in front. The rows below try each of these
        // characters.
        QTest::newRow("=") << QStringLiteral("=SUM(A1)") << true << QStringLiteral("'=SUM(A1)");
        QTest::newRow("+") << QStringLiteral("+32 2") << true << QStringLiteral("'+32 2");
        QTest::newRow("-") << QStringLiteral("-5") << true << QStringLiteral("'-5");
        QTest::newRow("@") << QStringLiteral("@cmd") << true << QStringLiteral("'@cmd");
        QTest::newRow("tab") << QStringLiteral("\tx") << true << QStringLiteral("'\tx");
        // Both rules apply: the apostrophe goes before the carriage return, and the cell is then
        // quoted because of it.
        QTest::newRow("CR first") << QStringLiteral("\rx") << true << QStringLiteral("\"'\rx\"");
        QTest::newRow("guard and quotes") << QStringLiteral("=\"a\";b") << true << QStringLiteral("\"'=\"\"a\"\";b\"");
        // A complete structured reference starts with a plus sign but is exempt from the guard.
        // The shape has to match as a whole, with 3, 4 and 5 digits between the plus signs: the
        // three rows after this one break it with a tail, a missing digit and a letter, and all
        // get the apostrophe.
        QTest::newRow("structured reference")
            << QStringLiteral("+++123/4567/89012+++") << true << QStringLiteral("+++123/4567/89012+++");
        QTest::newRow("reference with a tail")
            << QStringLiteral("+++123/4567/89012+++x") << true << QStringLiteral("'+++123/4567/89012+++x");
        QTest::newRow("reference short") << QStringLiteral("+++12/4567/89012+++") << true
                                         << QStringLiteral("'+++12/4567/89012+++");
        QTest::newRow("reference with letters")
            << QStringLiteral("+++12a/4567/89012+++") << true << QStringLiteral("'+++12a/4567/89012+++");
        // Only the first character counts for the guard; an equals sign further on changes
        // nothing.
        QTest::newRow("trigger later") << QStringLiteral("a=b") << true << QStringLiteral("a=b");
        QTest::newRow("label unguarded") << QStringLiteral("-") << false << QStringLiteral("-");
    }

    void cells()
    {
        QFETCH(QString, cell);
        QFETCH(bool, isText);
        QFETCH(QString, written);
        // The guard comes before the quoting. For ="a";b it first gives '="a";b, and quoting then
        // doubles the inner quotes and wraps the whole, apostrophe included. In the opposite order
        // the apostrophe would stand outside the quotes and the reader would no longer see a
        // quoted cell.
        QCOMPARE(dialect::quoted(isText ? dialect::text(cell) : cell), written);
    }

    void amounts_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("negatedWritten");
        constexpr qint64 lowest = std::numeric_limits<qint64>::min();
        constexpr qint64 highest = std::numeric_limits<qint64>::max();
        QTest::newRow("0") << qint64(0) << QStringLiteral("0,00") << QStringLiteral("0,00");
        // Amounts below one euro need the leading zero, and the minus sign has to survive although
        // the euro part is 0.
        QTest::newRow("5") << qint64(5) << QStringLiteral("0,05") << QStringLiteral("-0,05");
        QTest::newRow("-5") << qint64(-5) << QStringLiteral("-0,05") << QStringLiteral("0,05");
        QTest::newRow("1250") << qint64(1250) << QStringLiteral("12,50") << QStringLiteral("-12,50");
        QTest::newRow("-1250") << qint64(-1250) << QStringLiteral("-12,50") << QStringLiteral("12,50");
        // Thousands are not grouped: 123456 cents give 1234,56 without a separator.
        QTest::newRow("123456") << qint64(123456) << QStringLiteral("1234,56") << QStringLiteral("-1234,56");
        QTest::newRow("highest") << highest << QStringLiteral("92233720368547758,07")
                                 << QStringLiteral("-92233720368547758,07");
        // The lowest qint64 has no positive counterpart, so negating it is expected to stop at the
        // highest value: the cents end in 07 and not in 08.
        QTest::newRow("lowest") << lowest << QStringLiteral("-92233720368547758,08")
                                << QStringLiteral("92233720368547758,07");
    }

    void amounts()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, written);
        QFETCH(QString, negatedWritten);
        QCOMPARE(dialect::amount(cents), written);
        QCOMPARE(dialect::amount(dialect::signedAmount(true, cents)), negatedWritten);
        // With false the amount passes through unchanged, the lowest value included.
        QCOMPARE(dialect::signedAmount(false, cents), cents);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("written");
        const QDateTime march5 = F::at(2026, 3, 5, 14, 30);
        QTest::newRow("fr_BE") << QStringLiteral("fr_BE") << march5 << QStringLiteral("05/03/2026");
        QTest::newRow("de_DE") << QStringLiteral("de_DE") << march5 << QStringLiteral("05.03.2026");
        QTest::newRow("en_US") << QStringLiteral("en_US") << march5 << QStringLiteral("03/05/2026");
        // The C locale is expected to give day, month and year in the Belgian order, not a format
        // of its own.
        QTest::newRow("C") << QStringLiteral("C") << march5 << QStringLiteral("05/03/2026");
        // Five minutes past midnight catches a conversion to UTC, which would move the date to 4
        // March wherever local time is ahead of UTC.
        QTest::newRow("just after local midnight")
            << QStringLiteral("fr_BE") << F::at(2026, 3, 5, 0, 5) << QStringLiteral("05/03/2026");
        // The cell shows the local day, not the stored one. The expected 5 March holds where local
        // time is at least half an hour ahead of UTC, as it is in Belgium: 23:30 UTC is 00:30
        // there in winter.
        QTest::newRow("held in UTC, local day after")
            << QStringLiteral("fr_BE") << QDateTime(QDate(2026, 3, 4), QTime(23, 30), Qt::UTC)
            << QStringLiteral("05/03/2026");
        QTest::newRow("summer time, midnight")
            << QStringLiteral("fr_BE") << F::at(2026, 7, 1) << QStringLiteral("01/07/2026");
        QTest::newRow("none") << QStringLiteral("fr_BE") << QDateTime() << QString();
    }

    void dates()
    {
        QFETCH(QString, locale);
        QFETCH(QDateTime, date);
        QFETCH(QString, written);
        QLocale::setDefault(QLocale(locale));
        // An invalid date in the data table stands for no date at all and is passed as nullopt,
        // which is expected to give an empty cell.
        const QString cell = dialect::date(date.isValid() ? std::optional<QDateTime>(date) : std::nullopt);
        // The locale goes back before the comparison, because a failing QCOMPARE returns from the
        // function at once and would leave the wrong locale to the tests that follow.
        QLocale::setDefault(QLocale(QStringLiteral("fr_BE")));
        QCOMPARE(cell, written);
    }

    void buckets_data()
    {
        QTest::addColumn<QList<qint64>>("daysLate");
        QTest::addColumn<QStringList>("delayCells");
        QTest::addColumn<QStringList>("bucketCells");
        QTest::addColumn<QStringList>("subtotals"); // bucket=sum, in file order

        // Takes both ends of the closed buckets: 1 and 30, 31 and 60, then 61 and 91 on either
        // side of the third. Invoices due today and in 5 days both show 0 days late. The subtotals
        // are in the text order of their labels and not by age, so "Pas encore échue" stands
        // between "61 à 90 jours" and "Plus de 90 jours".
        QTest::newRow("every edge") << QList<qint64>{91, 61, 60, 31, 30, 1, 0,
            -5} << QStringList{u"91"_qs, u"61"_qs, u"60"_qs, u"31"_qs, u"30"_qs, u"1"_qs, u"0"_qs, u"0"_qs}
                                    << QStringList{u"Plus de 90 jours"_qs, u"61 à 90 jours"_qs, u"31 à 60 jours"_qs,
                                           u"31 à 60 jours"_qs, u"1 à 30 jours"_qs, u"1 à 30 jours"_qs,
                                           u"Pas encore échue"_qs, u"Pas encore échue"_qs}
                                    << QStringList{u"1 à 30 jours=2,00"_qs, u"31 à 60 jours=2,00"_qs,
                                           u"61 à 90 jours=1,00"_qs, u"Pas encore échue=2,00"_qs,
                                           u"Plus de 90 jours=1,00"_qs};
        // Buckets without an invoice get no subtotal row, not even one of 0,00.
        QTest::newRow("oldest and youngest only") << QList<qint64>{120, 3} << QStringList{u"120"_qs, u"3"_qs}
                                                  << QStringList{u"Plus de 90 jours"_qs, u"1 à 30 jours"_qs}
                                                  << QStringList{u"1 à 30 jours=1,00"_qs, u"Plus de 90 jours=1,00"_qs};
    }

    void buckets()
    {
        QFETCH(QList<qint64>, daysLate);
        QFETCH(QStringList, delayCells);
        QFETCH(QStringList, bucketCells);
        QFETCH(QStringList, subtotals);
        QList<Receivable> receivables;
        for (qint64 days : daysLate)
            receivables.append(Receivable{openInvoice(QStringLiteral("F-%1").arg(days)), 100, days});
        const QList<QStringList> rows = rowsOf(receivablesCSV(receivables));

        QStringList delays;
        QStringList buckets;
        // Row 0 holds the headings, so the invoices are in rows 1 to daysLate.size(), in the order
        // they were passed. Cell 5 is the delay and cell 6 the bucket.
        for (qsizetype i = 1; i <= daysLate.size(); ++i) {
            delays << rows[i][5];
            buckets << rows[i][6];
        }
        QCOMPARE(delays, delayCells);
        QCOMPARE(buckets, bucketCells);
        QVERIFY(rows[daysLate.size() + 1].isEmpty());
        QStringList sums;
        // The subtotals start after the blank row and end just before the last row, which is the
        // total. For 8 invoices that means row 10 up to the row before the last.
        for (qsizetype i = daysLate.size() + 2; i < rows.size() - 1; ++i) {
            QCOMPARE(rows[i].size(), 8);
            sums << rows[i][6] + u'=' + rows[i][7];
        }
        QCOMPARE(sums, subtotals); // and the total follows the last subtotal directly
        QCOMPARE(
            rows.last(), (QStringList{{}, {}, {}, {}, {}, {}, u"TOTAL"_qs, dialect::amount(100 * daysLate.size())}));
    }

    void vatBalance_data()
    {
        QTest::addColumn<qint64>("due");
        QTest::addColumn<qint64>("deductible");
        QTest::addColumn<qint64>("franchise");
        QTest::addColumn<QStringList>("lastRows");
        const QString deadline
            = QStringLiteral(";Date limite habituelle de dépôt : 20/04/2026 (à confirmer avec votre comptable).");
        // A balance of exactly zero belongs to code 71, so one balance row is written in each
        // case.
        QTest::newRow("D = 0") << qint64(1000) << qint64(1000) << qint64(0)
                               << QStringList{u"71;Taxe due à l’État;0,00"_qs, QString(), deadline};
        QTest::newRow("D < 0") << qint64(1000) << qint64(1500) << qint64(0)
                               << QStringList{u"72;Sommes dues par l’État;5,00"_qs, QString(), deadline};
        // The balance is 25,00 - 5,00 = 20,00. The franchise turnover doesn't enter it and gets a
        // row of its own after the deadline, only when it's above zero, as the next case shows.
        QTest::newRow("D > 0, franchise")
            << qint64(2500) << qint64(500) << qint64(99900)
            << QStringList{u"71;Taxe due à l’État;20,00"_qs, QString(), deadline,
                   u";Chiffre d’affaires en franchise des petites entreprises (hors déclaration périodique);999,00"_qs};
        QTest::newRow("negative franchise has no row") << qint64(
            0) << qint64(0) << qint64(-100) << QStringList{u"71;Taxe due à l’État;0,00"_qs, QString(), deadline};
    }

    void vatBalance()
    {
        QFETCH(qint64, due);
        QFETCH(qint64, deductible);
        QFETCH(qint64, franchise);
        QFETCH(QStringList, lastRows);
        VatGrids grids;
        // The other grids keep their defaults, so the two totals come from these two fields alone.
        grids.grid54Cents = due;
        grids.grid59Cents = deductible;
        grids.franchiseTurnoverCents = franchise;
        const QStringList lines
            = QString::fromUtf8(vatCSV(grids, AccountingFixture::quarter()).mid(3)).split(u"\r\n"_qs);
        // Only as many rows as expected are taken from the end. A franchise row that shouldn't be
        // there would shift them and make the comparison fail.
        QCOMPARE(lines.mid(lines.size() - lastRows.size()), lastRows);
    }
};

// The tests need an application object but no GUI. The moc file has to be included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAccountingCSV)
#include "tst_AccountingCSV.moc"
