/*
 * Builds records in memory, runs the GlobalSearch functions on them and compares what the panel
 * would show: titles, subtitles, ranks, order and hints. Qt Test pairs each slot with the slot of
 * the same name ending in _data, whose rows are fetched by column name and run one at a time. The
 * first tests take the steps apart, from compacting a text and splitting a query to matching the
 * words against fields; the later ones run them together through find(). Expected strings are in
 * French and written out in full, so a change of wording or format in the hits shows up here.
 */
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/Vehicle.h"
#include "platform/Text.h"
#include "queries/GlobalSearch.h"

#include <QTest>

using GlobalSearch::Hit;
using GlobalSearch::Records;

namespace {

// hitTexts() expects this day written as "13 déc. 2026", so another date here means other strings
// there.
const QDateTime someDay(QDate(2026, 12, 13), QTime(15, 0));

// Empty names with a company give a client whose title is the company, which the order and text
// tests use.
std::shared_ptr<Client> client(const QString& first, const QString& last, const QString& company = {})
{
    auto c = std::make_shared<Client>();
    c->setFirstName(first);
    c->setLastName(last);
    c->setCompany(company);
    return c;
}

// The link to the owner is made from the client's side, with appendVehicle(); hits then show the
// owner's name in the vehicle's subtitle. Without an owner the vehicle stands alone.
std::shared_ptr<Vehicle> vehicle(
    const QString& brand, const QString& model, const QString& plate, const std::shared_ptr<Client>& owner = nullptr)
{
    auto v = std::make_shared<Vehicle>();
    v->setBrand(brand);
    v->setModel(model);
    v->setPlate(plate);
    if (owner)
        owner->appendVehicle(v);
    return v;
}

// Joins title and rank, such as "martin sa/0", so that one comparison checks which hits came,
// their ranks and their order. The id of a hit is not read.
QStringList ids(const QList<Hit>& hits)
{
    QStringList all;
    for (const Hit& hit : hits)
        all.append(hit.title + u'/' + QString::number(hit.rank));
    return all;
}

} // namespace

class TestGlobalSearch : public QObject {
    Q_OBJECT

private slots:
    void compactForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("compact");
        QTest::newRow("plate") << "1-abc-234"
                               << "1abc234";
        QTest::newRow("lone dash") << "-"
                                   << "";
        QTest::newRow("vin with spaces and dots") << "wvw zzz.1k"
                                                  << "wvwzzz1k";
        // Separators go whatever the script of the letters and digits around them. The accent
        // stays on é: compacting does not fold accents, nor case, as the next row shows.
        QTest::newRow("letters of any script and marks") << "é ß 東-١٢"
                                                         << "éß東١٢";
        QTest::newRow("case kept") << "AbC"
                                   << "AbC";
    }
    void compactForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, compact);
        QCOMPARE(Text::compact(text), compact);
    }

    // Case and accents never matter, in the query or in the records; words may come in any order; a word typed
    // without separators is found through the compact forms, also across two neighbouring fields.
    void matching_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        // The order of the fields matters: "lambertgarage" is found only because the company comes
        // right after the name. The number at the end compacts to BE0123456789, which holds
        // "0123456789".
        const QStringList person{"Jérôme Lambert", "Garage Étoile", "", "0470 12 34 56", "Liège", "BE0123.456.789"};
        QTest::newRow("accents in the record") << person << "LIEGE" << true;
        QTest::newRow("accents in the query") << QStringList{"liege"} << "LIÈGE" << true;
        QTest::newRow("words in any order") << person << "lambert jerome" << true;
        QTest::newRow("words from several fields") << person << "etoile liege" << true;
        QTest::newRow("one word missing") << person << "lambert namur" << false;
        QTest::newRow("number without separators") << person << "0123456789" << true;
        QTest::newRow("phone without spaces") << person << "0470123456" << true;
        QTest::newRow("across two fields") << person << "lambertgarage" << true;
        // A dot compacts to nothing, and an empty text would be found in any record, so it has to
        // be looked for as typed. It is in the last field of this person, but not in "Jérôme" in
        // the next row.
        QTest::newRow("punctuation alone is literal") << person << "." << true;
        QTest::newRow("punctuation not there") << QStringList{"Jérôme"} << "." << false;
        QTest::newRow("a tab is a token") << person << "\t" << false;
        QTest::newRow("a tab found") << QStringList{"a\tb"} << "\t" << true;
        QTest::newRow("no-break space stays in the token") << QStringList{"1 000"} << "1\u00A0000" << true;
        // The space and the curly quote are skipped while œ stays a single letter, so the query is
        // found without being spelled "coeur".
        QTest::newRow("without separators, a letter beyond ASCII and a dropped quote")
            << QStringList{"Cœur d’Or"} << "cœurdor" << true;
        // The compact fields read 047012 then 047013. The first five digits fit at the start, then
        // 2 meets 3, so the search must begin again further on instead of giving up.
        QTest::newRow("without separators, found after a false start")
            << QStringList{"0470 12", "0470 13"} << "047013" << true;
        QTest::newRow("without separators, cut by the end") << QStringList{"ab-c"} << "abcd" << false;
        // Only separators may be skipped between two letters of the word: "abxc" does not hold
        // "abc".
        QTest::newRow("without separators, another letter between") << QStringList{"ab-x-c"} << "abc" << false;
    }
    void matching()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, query);
        QFETCH(bool, matches);
        // The query is folded and split by tokens(), while the fields go in as stored, accents and
        // capitals included.
        QCOMPARE(GlobalSearch::matches(fields, GlobalSearch::tokens(query)), matches);
    }

    void tokens()
    {
        // Runs of spaces, also at either end, leave no empty tokens. Only the space is shown to
        // split: a tab alone is kept as a token, while spaces alone give none.
        QCOMPARE(GlobalSearch::tokens(QStringLiteral("  Éric   LIÈGE ")), QStringList({"eric", "liege"}));
        QVERIFY(GlobalSearch::tokens(QStringLiteral("   ")).isEmpty());
        QCOMPARE(GlobalSearch::tokens(QStringLiteral("\t")), QStringList({"\t"}));
    }

    // The plate typed without dashes finds the vehicle through the compact prefix, at the top rank, titled with the
    // plate in capitals.
    void aPlateWithoutItsDashes()
    {
        Records records;
        const auto owner = client(QStringLiteral("Anne"), QStringLiteral("Dubois"));
        // The owner is searched too, but a plate is not among a client's texts, so the single hit
        // expected below is the vehicle.
        records.clients = {owner};
        records.vehicles
            = {vehicle(QStringLiteral("Volkswagen"), QStringLiteral("Golf"), QStringLiteral("1-abc-234"), owner),
                vehicle(QStringLiteral("Audi"), QStringLiteral("A3"), QStringLiteral("2-XYZ-999"))};
        records.vehicles.last()->setVin(QStringLiteral("WAUZZZ8V9XYZ"));
        const QList<Hit> hits = GlobalSearch::find(QStringLiteral("1abc"), records);
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.first().title, QStringLiteral("Volkswagen Golf · 1-ABC-234"));
        QCOMPARE(hits.first().subtitle, QStringLiteral("Anne Dubois"));
        QCOMPARE(hits.first().rank, 0);
        QCOMPARE(hits.first().kind, QStringLiteral("Véhicule"));
        // The id is a letter for the kind followed by the record's uuid; hitTexts() picks its hits
        // by that letter.
        QCOMPARE(hits.first().id, u'v' + records.vehicles.first()->uuid());
        // The cast gives both sides the same pointer type; what is compared is that the hit holds
        // the very record passed in, not a copy.
        QCOMPARE(hits.first().record, std::static_pointer_cast<Record>(records.vehicles.first()));
    }

    // Ranks: the identifying field starting with the first word puts clients, vehicles and numbered documents at
    // 0 and expenses at 1; otherwise clients 2, vehicles and documents 3, jobs and expenses 4. Equal ranks go by
    // title, case aside; equal titles keep their order.
    void ranksAndOrder()
    {
        Records records;
        const auto martin = client(QStringLiteral("Paul"), QStringLiteral("Martin"));
        const auto lower = client(QString(), QString(), QStringLiteral("martin sa"));
        const auto upper = client(QString(), QString(), QStringLiteral("MARTIN SA"));
        const auto other = client(QStringLiteral("Luc"), QStringLiteral("Dupont"), QStringLiteral("Chez Martin"));
        // Given out of the expected order: the client of rank 2 comes first. "martin sa" stands
        // before "MARTIN SA" and must stay there, whereas an order by character codes would put
        // the capitals first.
        records.clients = {other, lower, upper, martin};
        const auto car = vehicle(QStringLiteral("Martini"), QStringLiteral("X"), QStringLiteral("1-MAR-001"), other);
        records.vehicles = {car};
        auto job = std::make_shared<Job>();
        job->setNotes(QStringLiteral("martin"));
        job->setDate(someDay);
        records.jobs = {job};
        // A draft has no number to start with the word, so it matches through its vehicle label
        // and gets rank 3. The invoice gets 0 by its number, although its title starts with
        // "Facture".
        auto draft = std::make_shared<BillingDocument>(DocumentKind::quote);
        draft->setVehicleLabel(QStringLiteral("Martin"));
        auto numbered = std::make_shared<BillingDocument>(DocumentKind::invoice);
        numbered->setNumber(QStringLiteral("MART-2026"));
        records.documents = {draft, numbered};
        auto supplier = std::make_shared<Expense>();
        supplier->setSupplier(QStringLiteral("Martin Pièces"));
        auto detail = std::make_shared<Expense>();
        detail->setSupplier(QStringLiteral("Autodis"));
        detail->setDetails(QStringLiteral("pour martin"));
        records.expenses = {detail, supplier};

        const QList<Hit> hits = GlobalSearch::find(QStringLiteral("mart"), records);
        // Kinds are mixed within a rank, as only titles decide there: the invoice comes before the
        // clients at 0, and an expense before the job at 4. The last dash in the job's title
        // stands where the vehicle would be named.
        QCOMPARE(ids(hits),
            QStringList({"Facture MART-2026/0", "martin sa/0", "MARTIN SA/0", "Paul Martin/0", "Martin Pièces/1",
                "Luc Dupont/2", "Devis (brouillon)/3", "Martini X · 1-MAR-001/3", "Autodis/4",
                "Reprogrammation moteur · Stage 1 — —/4"}));
        // Only the plate and the VIN of a vehicle are tested as prefixes, and "1-MAR" does not start with "mart".
        QCOMPARE(hits.at(7).subtitle, QStringLiteral("Luc Dupont"));
    }

    // Titles of the same rank follow the Belgian order of letters even where the system's locale is C, which would
    // put accented capitals after every plain letter.
    void titlesInBelgianOrderWhateverTheSystemLocale()
    {
        // A default-constructed QLocale takes the current default, which makes this the value to
        // put back.
        const QLocale kept;
        QLocale::setDefault(QLocale::c());
        Records records;
        // The shared first name gives all four the same rank and leaves the order to the last
        // names. They are listed as character codes would sort them, with Ç and É after Z, so a
        // plain comparison would leave them as they are and fail.
        records.clients = {client(QStringLiteral("Anaïs"), QStringLiteral("Delvaux")),
            client(QStringLiteral("Anaïs"), QStringLiteral("Zoller")),
            client(QStringLiteral("Anaïs"), QStringLiteral("Çelik")),
            client(QStringLiteral("Anaïs"), QStringLiteral("Émond"))};
        const QList<Hit> hits = GlobalSearch::find(QStringLiteral("anaïs"), records);
        // Put back before the comparison, since a failing QCOMPARE returns from the slot and would
        // leave the C locale to the tests after it.
        QLocale::setDefault(kept);
        QCOMPARE(ids(hits), QStringList({"Anaïs Çelik/0", "Anaïs Delvaux/0", "Anaïs Émond/0", "Anaïs Zoller/0"}));
    }

    // The texts of each kind of hit.
    void hitTexts()
    {
        Records records;
        const auto owner = client(QStringLiteral("Anne"), QStringLiteral("Dubois"), QStringLiteral("Dubois SPRL"));
        owner->setPhone(QStringLiteral("0470"));
        owner->setCity(QStringLiteral("Namur"));
        const auto companyOnly = client(QString(), QString(), QStringLiteral("Zeta SA"));
        // Its title is already the company, so the subtitle expected below holds the city alone.
        companyOnly->setCity(QStringLiteral("Namur"));
        records.clients = {owner, companyOnly};
        const auto car = vehicle(QStringLiteral("Audi"), QStringLiteral("A4"), QString(), owner);
        car->setEngine(QStringLiteral("2.0 TDI"));
        car->setVin(QStringLiteral("WAU1"));
        records.vehicles = {car};
        auto job = std::make_shared<Job>();
        job->setDate(someDay);
        // The job reaches the car through this link, and the owner through the car: its title
        // names "Audi A4" and its subtitle "Anne Dubois".
        car->appendJob(job);
        records.jobs = {job};
        auto document = std::make_shared<BillingDocument>(DocumentKind::credit);
        document->setNumber(QStringLiteral("NC2026-0001"));
        document->setClient(owner);
        DocumentLine line;
        // The line's other fields keep their defaults, with which 100,00 becomes the 121,00 €
        // shown in the subtitle. A credit note's amount is shown there without a minus sign.
        line.unitCents = 10000;
        document->setLines({line});
        document->setIssueDate(someDay);
        records.documents = {document};
        auto expense = std::make_shared<Expense>();
        expense->setDate(someDay);
        // With no supplier the title falls back to "Dépense". The amount shown is net plus VAT:
        // 1000 + 210 cents make 12,10 €.
        expense->setDetails(QStringLiteral("Namur"));
        expense->setNetCents(1000);
        expense->setVatCents(210);
        records.expenses = {expense};

        // Two clients match by city and the expense by its details. The car, its job and the
        // credit note do not match through their client's city.
        const QList<Hit> hits = GlobalSearch::find(QStringLiteral("namur"), records);
        QCOMPARE(hits.size(), 3);
        // Gives the first hit whose id starts with the letter. The letter must be among the hits,
        // as the iterator found is dereferenced directly.
        const auto byId = [&hits](QChar kind) {
            return *std::find_if(hits.begin(), hits.end(), [kind](const Hit& hit) { return hit.id.front() == kind; });
        };
        QCOMPARE(byId(u'c').subtitle, QStringLiteral("Dubois SPRL · 0470 · Namur"));
        QCOMPARE(hits.at(1).title, QStringLiteral("Zeta SA"));
        QCOMPARE(hits.at(1).subtitle, QStringLiteral("Namur"));
        QCOMPARE(byId(u'e').title, QStringLiteral("Dépense"));
        QCOMPARE(byId(u'e').subtitle, QStringLiteral("13 déc. 2026 · Namur · 12,10\u00A0€"));
        QCOMPARE(byId(u'e').icon, QStringLiteral("building.columns.fill"));

        const QList<Hit> carHits = GlobalSearch::find(QStringLiteral("audi"), records);
        // The brand matches but does not identify the car, hence rank 3 and not 0. The job is
        // found through the text of its vehicle.
        QCOMPARE(ids(carHits), QStringList({"Audi A4/3", "Reprogrammation moteur · Stage 1 — Audi A4/4"}));
        QCOMPARE(carHits.at(0).subtitle, QStringLiteral("Anne Dubois · 2.0 TDI · VIN WAU1"));
        QCOMPARE(carHits.at(1).subtitle, QStringLiteral("13 déc. 2026 · Anne Dubois · Planifié"));
        QCOMPARE(carHits.at(1).kind, QStringLiteral("Intervention"));

        const QList<Hit> documentHits = GlobalSearch::find(QStringLiteral("nc2026"), records);
        QCOMPARE(documentHits.size(), 1);
        QCOMPARE(documentHits.first().title, QStringLiteral("Note de crédit NC2026-0001"));
        // A document names its client by company where there is one, while the vehicle and job
        // above show the person's name.
        QCOMPARE(documentHits.first().subtitle, QStringLiteral("Dubois SPRL · 121,00\u00A0€ · 13 déc. 2026"));
        QCOMPARE(documentHits.first().kind, QStringLiteral("Note de crédit"));
        QCOMPARE(documentHits.first().rank, 0);
    }

    void atMostFortyHits_data()
    {
        QTest::addColumn<int>("matching");
        QTest::addColumn<int>("shown");
        // The rows sit on both sides of the limit: one match too many is cut, exactly forty all
        // stay, and a short list is not padded.
        QTest::newRow("41") << 41 << 40;
        QTest::newRow("40") << 40 << 40;
        QTest::newRow("3") << 3 << 3;
    }
    void atMostFortyHits()
    {
        QFETCH(int, matching);
        QFETCH(int, shown);
        Records records;
        // Numbers are padded to two digits, N05 before N10, so that the order of the titles is
        // that of the numbers and N00 comes first.
        for (int i = 0; i < matching; ++i)
            records.clients.append(client(QStringLiteral("Client"), QStringLiteral("N%1").arg(i, 2, 10, QChar(u'0'))));
        // A client that does not match, so that the row with 3 matches has four records and must
        // still show three hits.
        records.clients.append(client(QStringLiteral("Autre"), QStringLiteral("Personne")));
        const QList<Hit> hits = GlobalSearch::find(QStringLiteral("client"), records);
        QCOMPARE(hits.size(), shown);
        QCOMPARE(hits.first().title, QStringLiteral("Client N00"));
    }

    void noTokenNoHit()
    {
        // With no word to look for, no record could fail to match, so find() must give nothing
        // instead of everything.
        Records records;
        records.clients = {client(QStringLiteral("A"), QStringLiteral("B"))};
        QVERIFY(GlobalSearch::find(QString(), records).isEmpty());
        QVERIFY(GlobalSearch::find(QStringLiteral("   "), records).isEmpty());
    }

    void hints_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("hits");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("hint");
        const QString typing = QStringLiteral(
            "Tapez pour chercher dans toutes vos données. ↑ ↓ pour choisir, Entrée pour ouvrir, Échap pour fermer.");
        QTest::newRow("empty") << "" << 0 << true << typing;
        QTest::newRow("spaces") << "   " << 0 << true << typing;
        // tokens() keeps a tab as a word, so it can have hits, yet the hint still treats the query
        // as blank.
        QTest::newRow("a tab, even with hits") << "\t" << 2 << true << typing;
        QTest::newRow("empty, records still to search") << "" << 0 << false << typing;
        QTest::newRow("nothing found") << "zz" << 0 << true << "Aucun résultat.";
        // No hit so far is not yet no result: "Aucun résultat." waits until every record was
        // searched.
        QTest::newRow("nothing found yet, records still to search") << "zz" << 0 << false << "";
        QTest::newRow("found") << "zz" << 1 << true << "";
    }
    void hints()
    {
        QFETCH(QString, query);
        QFETCH(int, hits);
        QFETCH(bool, complete);
        QFETCH(QString, hint);
        QCOMPARE(GlobalSearch::hint(query, hits, complete), hint);
    }

    void keyboardWrap_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("after");
        QTest::newRow("down") << 0 << 1 << 3 << 1;
        QTest::newRow("down from the last") << 2 << 1 << 3 << 0;
        QTest::newRow("up from the first") << 0 << -1 << 3 << 2;
        QTest::newRow("one hit, down") << 0 << 1 << 1 << 0;
        QTest::newRow("one hit, up") << 0 << -1 << 1 << 0;
        // An empty list gives 0; a plain modulo by the count would divide by zero here.
        QTest::newRow("no hit") << 0 << 1 << 0 << 0;
        // The selection can be left past the end when the list gets shorter. One step down from 7
        // is 8, and 8 modulo 3 is 2, a row that exists.
        QTest::newRow("left beyond a shorter list") << 7 << 1 << 3 << 2;
    }
    void keyboardWrap()
    {
        QFETCH(int, selected);
        QFETCH(int, step);
        QFETCH(int, count);
        QFETCH(int, after);
        QCOMPARE(GlobalSearch::moveSelection(selected, step, count), after);
    }
};

// Runs with a QCoreApplication, as nothing here needs a window. The moc file is included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestGlobalSearch)
#include "tst_GlobalSearch.moc"
