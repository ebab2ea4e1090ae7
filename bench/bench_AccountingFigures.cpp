// The accounting figures of a year of 30 000 documents, against one SQLite query that sums the same lines.
//
//   bench_AccountingFigures [folder]
//
// Generates the library in the folder (a temporary one by default), then opens it in a child process, which computes
// the year's documents and expenses, the VAT grids and both client listings, checks them against the query, and
// prints both times, the memory the figures add to the peak after the load, and their ratio as the last line.

#include "BenchSupport.h"

#include "billing/PeppolUBL.h"
#include "billing/PeriodFigures.h"
#include "model/BillingDocument.h"
#include "model/DocumentTotals.h"
#include "model/Expense.h"
#include "model/ModelContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace BenchSupport;

// The generator, the annual listing and the checked period all use the same year, so the listing
// and the query cover the same dates. With 30 000 documents for 3 000 buyers, each buyer gets ten.
// The sizes also bound the int arithmetic below: the largest i * 365 is 10 949 635.
constexpr int documentCount = 30000;
constexpr int expenseCount = 3000;
constexpr int buyerCount = 3000;
constexpr int year = 2026;

[[noreturn]] void fail(const QString& why)
{
    print(why);
    std::exit(1);
}

// The VAT number of a buyer as people type it: with spaces, dots, dashes, in either case, or none at all.
QString typedVat(int buyer)
{
    // The remainder is taken before the addition, and 2999 * 7919 stays under the modulus, so each
    // buyer has its own nine-digit number, padded to ten with a leading zero. Buyer 8 gives
    // 100000000 + 63352, hence "0100063352", typed as "BE 0100.063.352". The foreign forms drop
    // that zero with mid(1).
    const QString digits = QStringLiteral("%1").arg(100000000 + buyer * 7919 % 899999999, 10, 10, QChar(u'0'));
    switch (buyer % 8) {
    case 0:
        return QStringLiteral("BE %1.%2.%3").arg(digits.left(4), digits.mid(4, 3), digits.mid(7));
    case 1:
        return QStringLiteral("be") + digits;
    case 2:
        return QStringLiteral("BE-%1 %2").arg(digits.left(5), digits.mid(5));
    case 3:
        return QStringLiteral("BE") + digits;
    case 4:
        return QStringLiteral("nl %1.B01").arg(digits.mid(1));
    case 5:
        return QStringLiteral("DE") + digits.mid(1);
    case 6:
        return QStringLiteral("fr ") + digits.left(2) + u' ' + digits.mid(1);
    default:
        return QString();
    }
}

// Kinds, amounts, dates and buyers follow from the index alone, so two runs build the same
// figures. The different remainders mix the cases the comparison needs: credit notes, quotes,
// drafts, four VAT modes, four rates, and Belgian, foreign and absent VAT numbers.
void generate(const QString& folder)
{
    auto context = openOrDie(folder);
    static const double rates[]{21, 12, 6, 0};
    const QDateTime firstDay = QDate(year, 1, 1).startOfDay();
    for (int i = 0; i < documentCount; ++i) {
        // Out of twenty documents, one is a credit note and one a quote; the other eighteen are
        // invoices.
        const DocumentKind kind = i % 20 == 7 ? DocumentKind::credit
            : i % 20 == 13                    ? DocumentKind::quote
                                              : DocumentKind::invoice;
        auto document = std::make_shared<BillingDocument>(kind);
        QList<DocumentLine> lines;
        for (int l = 0; l < 3; ++l) {
            DocumentLine line;
            line.description = QStringLiteral("Reprogrammation stage %1").arg(l + 1);
            line.quantity = 1 + (i + l) % 3;
            line.unitCents = 1999 + (i * 37 + l * 1013) % 90000;
            // The three lines of a document take three different rates in a row from the table.
            // Document 2 gets 6, 0 and 21, so a single document feeds several grids.
            line.vatRate = rates[(i + l) % 4];
            line.discountPercent = (i % 11 == 0) ? 10 : 0;
            lines.append(line);
        }
        document->setLines(lines);
        // Out of 25 documents, three have a special mode, one of each, and the other 22 are
        // standard.
        const int mode = i % 25;
        document->setVatMode(mode == 0 ? VatMode::franchise
                : mode == 1            ? VatMode::reverseCharge
                : mode == 2            ? VatMode::exportSale
                                       : VatMode::standard);
        // 31 shares no factor with 3000, so any 3000 consecutive documents reach each buyer once.
        // The documents of one buyer are therefore 3000 apart, a multiple of both 20 and 25, which
        // gives all ten the same kind and the same VAT mode. Changing buyerCount or these
        // remainders changes which clients appear in the listings.
        const int buyer = (i * 31) % buyerCount;
        PartyInfo party;
        party.name = QStringLiteral("Client %1").arg(buyer);
        party.company = buyer % 3 == 0 ? QString() : QStringLiteral("Garage %1 SRL").arg(buyer);
        party.vatNumber = typedVat(buyer);
        document->setBuyer(party);
        document->setCreatedAt(firstDay.addSecs(qint64(i) * 1000));
        // A few drafts stay without number or date.
        if (i % 97 != 5) {
            const QString prefix = kind == DocumentKind::credit ? QStringLiteral("NC")
                : kind == DocumentKind::quote                   ? QStringLiteral("D")
                                                                : QStringLiteral("F");
            document->setNumber(QStringLiteral("%1%2-%3").arg(prefix).arg(year).arg(i, 5, 10, QChar(u'0')));
            // The integer division spreads the dates over days 0 to 364, so the last document,
            // 29999, still falls on 31 December. Document 42 is numbered "F2026-00042".
            document->setIssueDate(firstDay.addDays(i * 365 / documentCount));
            document->setStatus(DocumentStatus::issued);
        }
        context->insert(document);
    }
    static const char* categories[]{"goods", "services", "investment", "carburant"};
    for (int i = 0; i < expenseCount; ++i) {
        auto expense = std::make_shared<Expense>();
        // Between 8 and 16 hours are added to the day, which keeps the last expense inside the
        // year.
        expense->setDate(firstDay.addDays(i * 365 / expenseCount).addSecs(3600 * (8 + i % 9)));
        expense->setSupplier(QStringLiteral("Fournisseur %1").arg(i % 200));
        expense->setCategoryRaw(QString::fromLatin1(categories[i % 4]));
        expense->setIsCredit(i % 30 == 0);
        expense->setNetCents(1000 + i * 13 % 50000);
        expense->setVatCents(expense->netCents() * 21 / 100);
        expense->setDeductiblePercent(i % 5 == 0 ? 50 : 100);
        expense->setCreatedAt(expense->date());
        context->insert(expense);
    }
    // The automatic save is off, so this call is what writes the library that the child process
    // opens.
    if (!context->save())
        fail(QStringLiteral("Enregistrement impossible."));
}

// The reference: every line of every document as a row of an in-memory table.
struct Reference {
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;

    // Fills the table once, before any timing, and prepares the grouped query that sums() runs
    // again and again. One transaction and one reused insert statement keep the 90 000 rows quick
    // to load. The net is the amount in cents that the line itself computes, so the query adds
    // integers and rounds nothing.
    explicit Reference(const ModelContext& context)
    {
        if (sqlite3_open(":memory:", &db) != SQLITE_OK)
            fail(QStringLiteral("SQLite en mémoire impossible."));
        exec("CREATE TABLE line (kind TEXT, mode TEXT, rate REAL, net INTEGER, vat TEXT, issued INTEGER)");
        exec("BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO line VALUES (?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
        for (const auto& document : context.fetch<BillingDocument>()) {
            const QByteArray kind = rawText(document->kind()).toUtf8();
            const QByteArray mode = rawText(document->vatMode()).toUtf8();
            // The typed number is normalised before it is stored, so that GROUP BY brings together
            // one client's documents and the result can be looked up by the number in our
            // listings.
            const QByteArray vat = PeppolUBL::normalizedVat(document->buyerInfo().vatNumber).toUtf8();
            for (const DocumentLine& line : document->lines()) {
                sqlite3_bind_text(insert, 1, kind.constData(), int(kind.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 2, mode.constData(), int(mode.size()), SQLITE_TRANSIENT);
                sqlite3_bind_double(insert, 3, line.vatRate);
                sqlite3_bind_int64(insert, 4, line.netCents());
                sqlite3_bind_text(insert, 5, vat.constData(), int(vat.size()), SQLITE_TRANSIENT);
                // Bindings survive sqlite3_reset, so a draft has to be bound to NULL explicitly;
                // otherwise its lines would keep the date of the document before it. NULL
                // satisfies neither date comparison of the query, which leaves drafts out of the
                // sums.
                if (document->number() && document->issueDate())
                    sqlite3_bind_int64(insert, 6, document->issueDate()->toMSecsSinceEpoch());
                else
                    sqlite3_bind_null(insert, 6);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
        }
        sqlite3_finalize(insert);
        exec("COMMIT");
        // The period is half-open: its start is included and its end is not. Quotes are dropped
        // here, so compare() only has to tell credit notes from the rest.
        sqlite3_prepare_v2(db,
            "SELECT kind, mode, rate, vat, SUM(net) FROM line WHERE issued >= ? AND issued < ? AND kind <> 'quote' "
            "GROUP BY kind, mode, rate, vat",
            -1, &query, nullptr);
    }
    ~Reference()
    {
        // The statement goes first, because sqlite3_close refuses to close a connection that still
        // has one open.
        sqlite3_finalize(query);
        sqlite3_close(db);
    }

    void exec(const char* statement)
    {
        if (sqlite3_exec(db, statement, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(db)));
    }

    struct Row {
        QString kind;
        QString mode;
        double rate;
        QString vat;
        qint64 net;
    };

    // The sums of the period, every result row stepped through.
    QList<Row> sums(const AccountingPeriod& period)
    {
        QList<Row> rows;
        // A statement that has been stepped must be reset before new values can be bound to it;
        // this is what lets the same query serve all the timed runs.
        sqlite3_reset(query);
        sqlite3_bind_int64(query, 1, period.start.toMSecsSinceEpoch());
        sqlite3_bind_int64(query, 2, period.end().toMSecsSinceEpoch());
        while (sqlite3_step(query) == SQLITE_ROW) {
            // SQLite owns the column text and may release it at the next step, so each value is
            // copied into a QString now.
            rows.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))),
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 1))),
                sqlite3_column_double(query, 2),
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 3))),
                sqlite3_column_int64(query, 4)});
        }
        return rows;
    }
};

struct Figures {
    qsizetype documents = 0;
    qsizetype expenses = 0;
    VatGrids grids;
    QList<CustomerTotal> annual;
    QList<CustomerTotal> intraCommunity;
};

// The whole measured work, used once for the check and then for the timed runs. The grids reuse
// the two selected lists, while both listings start from the context. The annual listing takes the
// constant year and not the period, so the period passed here must be that same year for compare()
// to hold.
Figures ours(const AccountingPeriod& period, const ModelContext& context)
{
    Figures figures;
    const auto documents = PeriodFigures::documents(period, context);
    const auto expenses = PeriodFigures::expenses(period, context);
    figures.documents = documents.size();
    figures.expenses = expenses.size();
    figures.grids = PeriodFigures::grids(documents, expenses);
    figures.annual = PeriodFigures::annualCustomerListing(year, context);
    figures.intraCommunity = PeriodFigures::intraCommunityListing(period, context);
    return figures;
}

void check(bool holds, const QString& what)
{
    if (!holds)
        fail(QStringLiteral("Les chiffres diffèrent de la requête : ") + what);
}

// The grids' bases and each listed client's net against the query's sums.
void compare(const Figures& figures, const QList<Reference::Row>& rows)
{
    VatGrids expected;
    QHash<QString, qint64> annualNet;
    QHash<QString, qint64> intraNet;
    for (const Reference::Row& row : rows) {
        // A credit note goes to grid 49 whatever its mode and rate, as a positive amount, but
        // lowers its client's net: 10000 cents add 10000 to the grid and take 10000 from the
        // client. Franchise sales match no branch and enter no grid, yet still count in the
        // client's net.
        const bool credit = row.kind == u"credit";
        if (credit)
            expected.grid49Cents += row.net;
        else if (row.mode == u"reverseCharge")
            expected.grid44Cents += row.net;
        else if (row.mode == u"export")
            expected.grid47Cents += row.net;
        else if (row.mode == u"standard")
            (row.rate == 21          ? expected.grid03Cents
                    : row.rate == 12 ? expected.grid02Cents
                    : row.rate == 6  ? expected.grid01Cents
                                     : expected.grid00Cents)
                += row.net;
        const qint64 signedNet = credit ? -row.net : row.net;
        // A Belgian number counts for the annual listing in any VAT mode. Another number counts
        // only under reverse charge, and the length test leaves out buyers with nothing usable
        // after a two-letter prefix.
        if (row.vat.startsWith(u"BE"))
            annualNet[row.vat] += signedNet;
        else if (row.mode == u"reverseCharge" && row.vat.size() >= 3)
            intraNet[row.vat] += signedNet;
    }
    const VatGrids& g = figures.grids;
    check(g.grid00Cents == expected.grid00Cents, QStringLiteral("grille 00"));
    check(g.grid01Cents == expected.grid01Cents, QStringLiteral("grille 01"));
    check(g.grid02Cents == expected.grid02Cents, QStringLiteral("grille 02"));
    check(g.grid03Cents == expected.grid03Cents, QStringLiteral("grille 03"));
    check(g.grid44Cents == expected.grid44Cents, QStringLiteral("grille 44"));
    check(g.grid47Cents == expected.grid47Cents, QStringLiteral("grille 47"));
    check(g.grid49Cents == expected.grid49Cents, QStringLiteral("grille 49"));

    // Compares the number of rows first, then the net of each listed client; -1 stands for a
    // client the query does not know. The predicate says which nets deserve a row.
    const auto matches = [](const QList<CustomerTotal>& listing, const QHash<QString, qint64>& nets, auto kept) {
        qsizetype expectedRows = 0;
        for (auto it = nets.begin(); it != nets.end(); ++it)
            expectedRows += kept(it.value()) ? 1 : 0;
        if (listing.size() != expectedRows)
            return false;
        return std::all_of(listing.begin(), listing.end(),
            [&](const CustomerTotal& row) { return nets.value(row.vatNumber, -1) == row.netCents; });
    };
    // A client enters the annual listing from 25000 cents, and 24999 is left out. The
    // intra-community listing also keeps negative nets and drops only those that cancel out to
    // zero.
    check(matches(figures.annual, annualNet, [](qint64 net) { return net > 24999; }), QStringLiteral("relevé annuel"));
    check(matches(figures.intraCommunity, intraNet, [](qint64 net) { return net != 0; }),
        QStringLiteral("relevé intracommunautaire"));
    // Two empty listings would agree with empty sums, so the check also demands that both contain
    // clients.
    check(!figures.annual.isEmpty() && !figures.intraCommunity.isEmpty(), QStringLiteral("relevés vides"));
}

int figuresOnly(const QString& folder)
{
    auto context = openOrDie(folder);
    // VmHWM never falls by itself, so the difference between the two readings is only what the
    // figures add above the peak of the load. Both must be read before the Reference is built,
    // since its table would raise the peak too.
    const qint64 peakAfterLoad = statusKilobytes("VmHWM:");
    const AccountingPeriod period{AccountingPeriod::Kind::year, QDate(year, 1, 1).startOfDay()};

    const Figures figures = ours(period, *context);
    const qint64 peakAfterFigures = statusKilobytes("VmHWM:");
    print(QStringLiteral("Year %1: %2 documents and %3 expenses selected; %4 clients in the annual listing, %5 in the "
                         "intra-community listing")
              .arg(year)
              .arg(figures.documents)
              .arg(figures.expenses)
              .arg(figures.annual.size())
              .arg(figures.intraCommunity.size()));

    Reference reference(*context);
    compare(figures, reference.sums(period));

    QList<qint64> ourRuns;
    QList<qint64> referenceRuns;
    QElapsedTimer timer;
    // Nine runs, an odd number, make the median a real middle run. The check above has already run
    // both sides once, so neither is timed cold.
    for (int i = 0; i < 9; ++i) {
        timer.start();
        const Figures again = ours(period, *context);
        ourRuns << timer.nsecsElapsed();
        if (again.documents != figures.documents)
            fail(QStringLiteral("Résultats instables."));
        timer.start();
        const auto rows = reference.sums(period);
        referenceRuns << timer.nsecsElapsed();
        if (rows.isEmpty())
            fail(QStringLiteral("Requête vide."));
    }
    const qint64 ourTime = median(ourRuns);
    const qint64 referenceTime = median(referenceRuns);
    print(QStringLiteral("peak memory added by the figures after the load: %1 MB (goal <= 32 MB)")
              .arg(double(peakAfterFigures - peakAfterLoad) / 1024, 0, 'f', 1));
    print(QStringLiteral("ours (documents, expenses, grids, annual and intra-community listings): %1 ms")
              .arg(milliseconds(ourTime), 0, 'f', 1));
    print(QStringLiteral("SQLite: one grouped sum over the year's lines in memory: %1 ms")
              .arg(milliseconds(referenceTime), 0, 'f', 1));
    print(QStringLiteral("ratio %1 (goal <= 2)").arg(double(ourTime) / double(referenceTime), 0, 'f', 2));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The child's entry: the parent below starts this same program with "--figures" and the
    // folder.
    if (arguments.size() == 3 && arguments.at(1) == u"--figures")
        return figuresOnly(arguments.at(2));

    // Must live until the child has finished, as its destructor deletes the default library.
    QTemporaryDir temporary;
    // The library gets a subfolder of its own because the next line erases it recursively; the
    // rest of a folder given by the user is left alone.
    const QString folder = QDir(arguments.size() > 1 ? arguments.at(1) : temporary.path()).filePath("figures");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    generate(folder);
    print(QStringLiteral("Library: %1 documents of 3 lines in %2 for %3 buyers, %4 expenses")
              .arg(documentCount)
              .arg(year)
              .arg(buyerCount)
              .arg(expenseCount));

    // A process of its own, so that the generation's memory does not count.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--figures"), folder});
    // -1 removes the default limit of 30 seconds, which loading and nine runs could exceed.
    child.waitForFinished(-1);
    // Passes on the child's exit code, so a failed check makes the whole benchmark fail; a crash
    // counts as 1.
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}
