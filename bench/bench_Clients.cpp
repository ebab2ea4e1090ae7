// The client list and the dashboard over a busy workshop's ten years.
//
//   bench_Clients [folder]
//
// Generates the ten-year library in the folder (a temporary one by default) in a child process, with wider data
// than the other benchmarks: jobs up to this month in all four statuses, unpaid ones, several services and fuels,
// dozens of brands and hundreds of engines. It then prints, median of 5 runs each:
// (a) a keystroke of the client list's search until its rows are ready, against a plain loop testing
//     QString::contains on the same fields of the same clients and vehicles;
// (b) one client's last name changed as its editor does per keystroke until the rows are sorted and filtered again,
//     against the same loop;
// (c) one dashboard refresh after one job edit (every figure and text), against one pass adding each active job's
//     price into its month plus one pass adding all file sizes;
// (d) the peak memory after the load, the list's caches and one refresh.
// (a) to (c) also check their results against the literal rules and print "same: yes" or "same: no".

#include "BenchSupport.h"
#include "support/TenYearLibrary.h"

#include "model/Catalog.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/ByteCount.h"
#include "platform/Format.h"
#include "platform/Rounding.h"
#include "platform/Text.h"
#include "queries/ClientList.h"
#include "queries/DashboardStatistics.h"
#include "queries/FileTotals.h"
#include "queries/RecordListModel.h"
#include "store/FetchDescriptor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

using namespace BenchSupport;
using namespace TenYearLibrary;

namespace {

// Each run gives one sample per figure, and the medians of (a), (b) and (c) are taken over these
// five samples. In (a) and (b) a sample is already an average over the keystrokes typed in that
// run.
constexpr int runs = 5;

// Spreads the generated records over what a real workshop holds, then saves.
void widen(ModelContext& context, const QDateTime& now)
{
    // The last two entries repeat Volkswagen and Audi with another case and a trailing space. The
    // brand ranking trims and upper-cases its keys, so these 37 texts must come out as 35 brands.
    static const QStringList brands{"Volkswagen", "Audi", "BMW", "Peugeot", "Renault", "Mercedes", "Škoda", "Seat",
        "Citroën", "Opel", "Ford", "Fiat", "Alfa Romeo", "Toyota", "Nissan", "Hyundai", "Kia", "Volvo", "Mini", "Dacia",
        "Land Rover", "Jaguar", "Porsche", "Mazda", "Mitsubishi", "Suzuki", "Subaru", "Honda", "Lexus", "Jeep", "Iveco",
        "Cupra", "DS", "Smart", "Tesla", "volkswagen ", "AUDI"};
    static const QStringList displacements{"1.0", "1.2", "1.4", "1.5", "1.6", "1.8", "2.0", "2.2", "2.5", "3.0"};
    static const QStringList engineNames{"TDI", "TSI", "HDi", "BlueHDi", "dCi", "CDI", "TFSI", "d", "i", "PureTech",
        "JTD", "CRDi", "D4", "EcoBlue", "MultiJet"};
    const QStringList& fuels = Catalog::fuels();
    const QStringList& services = Catalog::services();
    const QStringList statuses{
        QStringLiteral("Planifié"), QStringLiteral("En cours"), QStringLiteral("Terminé"), QStringLiteral("Annulé")};

    const auto vehicles = context.fetch<Vehicle>();
    // Consecutive vehicles walk through the brands, and the engine number moves on after each full
    // round of 37. Vehicle 0 becomes a Volkswagen "1.0 TDI" and vehicle 37 a Volkswagen "1.2 d".
    // Engines 0 and 10 share the displacement "1.0", but the factor 7 gives them different names,
    // "TDI" and "JTD", so the twelve stay distinct.
    for (qsizetype i = 0; i < vehicles.size(); ++i) {
        Vehicle& vehicle = *vehicles.at(i);
        vehicle.setBrand(brands.at(i % brands.size()));
        // Twelve engines per brand: hundreds of engines in all.
        const qsizetype engine = (i / brands.size()) % 12;
        vehicle.setEngine(
            displacements.at(engine % displacements.size()) + u' ' + engineNames.at((engine * 7) % engineNames.size()));
        vehicle.setFuel(fuels.at((i / 5) % fuels.size()));
        // Vehicles without a stock power exercise the gain ranking's rule that a job needs both
        // powers to count.
        if (i % 11 == 0)
            vehicle.setStockHP(std::nullopt);
    }
    auto jobs = context.fetch<Job>();
    // The sort must come before the dates are rewritten: the new dates rise with the index, so the
    // jobs keep the relative order they were generated in.
    std::sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) { return a->date() < b->date(); });
    const qint64 last = jobs.size() - 1;
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        Job& job = *jobs.at(i);
        // The newest job today, the others every 87 minutes before it: ten years up to this month.
        job.setDate(now.addSecs(-(last - i) * 87 * 60));
        // Of every twenty jobs one is planned, one in progress, one cancelled and seventeen done.
        const qsizetype kind = i % 20;
        job.setStatus(kind == 0 ? statuses.at(0)
                : kind == 1     ? statuses.at(1)
                : kind == 2     ? statuses.at(3)
                                : statuses.at(2));
        job.setService(services.at(i % services.size()));
        // Every ninth job is unpaid. As 9 and 20 share no factor, unpaid jobs fall in every
        // status: job 162 is both cancelled and unpaid, which the unpaid total has to leave out.
        job.setPaid(i % 9 != 0);
        // A job without a price adds 0 to the revenue sums and is skipped by the service ranking.
        if (i % 13 == 0)
            job.setPrice(std::nullopt);
        if (i % 17 == 0)
            job.setTunedHP(std::nullopt);
    }
    // When run with --generate, a failed save ends the child with exit code 1, which the parent
    // process sees as a failed generation.
    const auto saved = context.save();
    if (!saved) {
        print(QStringLiteral("Enregistrement impossible : ") + saved.error().message());
        std::exit(1);
    }
}

// The fields a client is searched by, as the plain loop reads them.
bool plainMatch(const Client& client, const QString& query)
{
    // Pointers to the getters' references spare a copy of each text, so the loop's time is that of
    // the comparisons. The comparison ignores case but not accents, so "elodie" does not find
    // "Élodie" here.
    for (const QString* field : {&client.firstName(), &client.lastName(), &client.company(), &client.email(),
             &client.phone(), &client.city(), &client.vatNumber()})
        if (field->contains(query, Qt::CaseInsensitive))
            return true;
    // Vehicles are read only when none of the client's own seven fields matched. A client that
    // matches nothing therefore costs the most: seven tests plus five for each vehicle.
    for (const auto& vehicle : client.vehicles())
        for (const QString* field :
            {&vehicle->brand(), &vehicle->model(), &vehicle->plate(), &vehicle->vin(), &vehicle->ecu()})
            if (field->contains(query, Qt::CaseInsensitive))
                return true;
    return false;
}

// Returns the elapsed nanoseconds, not the matches. An empty query keeps every client without
// reading a field.
qint64 plainLoop(const QList<std::shared_ptr<Client>>& clients, const QString& query)
{
    QElapsedTimer timer;
    timer.start();
    qsizetype kept = 0;
    for (const auto& client : clients)
        kept += query.isEmpty() || plainMatch(*client, query) ? 1 : 0;
    const qint64 elapsed = timer.nsecsElapsed();
    // A count cannot be negative, so nothing is printed. The test gives the counted result a use,
    // so that the timed loop is not dead code.
    if (kept < 0)
        print(QString());
    return elapsed;
}

// The list as its rule says: every client in people's order, those that Client::matches lets through.
QList<Client*> literalList(const ModelContext& context, const QString& query)
{
    // Fetched and sorted anew at each call, so the expected rows owe nothing to what the model has
    // cached. Clients that compare equal stay in fetch order.
    auto clients = context.fetch<Client>();
    std::stable_sort(
        clients.begin(), clients.end(), [](const auto& a, const auto& b) { return ClientList::lessThan(*a, *b); });
    QList<Client*> kept;
    for (const auto& client : clients)
        if (client->matches(query))
            kept.append(client.get());
    return kept;
}

// Reads the rows through the model's public interface, as pointers. Comparing two such lists
// checks both which clients are shown and their order.
QList<Client*> rows(const RecordListModel& model)
{
    QList<Client*> shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown.append(model.at<Client>(row).get());
    return shown;
}

// Each query typed letter by letter: a name without its accent, a plate, a VIN fragment, a query matching nothing.
QStringList keystrokes()
{
    // The four words give 6 + 9 + 10 + 4 = 29 queries, each one letter longer than the one before
    // it until the next word starts again at one letter. The empty query is not among them.
    QStringList typed;
    for (const QString& word :
        {QStringLiteral("elodie"), QStringLiteral("1-abc-042"), QStringLiteral("zzz1kz0001"), QStringLiteral("xqzw")})
        for (qsizetype length = 1; length <= word.size(); ++length)
            typed << word.left(length);
    return typed;
}

// Both times come in as nanoseconds. The order of the calls matters, because each arg() fills the
// lowest marker still left, while the first call fills %1 and %2 together. The goal is only
// printed: missing it does not change the exit code.
QString ratioLine(const char* label, const QString& what, qint64 measured, qint64 reference, bool same, double goal)
{
    return QStringLiteral("(%1) %2: %3 ms, reference %4 ms; same: %5; ratio %6 (goal <= %7)")
        .arg(QLatin1String(label), what)
        .arg(milliseconds(measured), 0, 'f', 3)
        .arg(milliseconds(reference), 0, 'f', 3)
        .arg(same ? QStringLiteral("yes") : QStringLiteral("no"))
        .arg(double(measured) / double(reference), 0, 'f', 3)
        .arg(goal);
}

// Measures (a), then (b) on the same model, which must have been built on this context. The edited
// client gets its own last name back at the end, but the model keeps "peeters" as its query.
void searchFigures(ModelContext& context, RecordListModel& model)
{
    const auto clients = context.fetch<Client>();
    const QStringList typed = keystrokes();
    QList<qint64> listRuns;
    QList<qint64> loopRuns;
    for (int run = 0; run < runs; ++run) {
        qint64 list = 0;
        qint64 loop = 0;
        for (const QString& query : typed) {
            QElapsedTimer timer;
            timer.start();
            model.setQuery(query);
            // Asking for the row count before the timer is read brings any work the model puts off
            // until then into the measured time.
            const int ready = model.rowCount();
            list += timer.nsecsElapsed();
            // The loop runs right after the list on the same query and keeps its own timer, so
            // neither time contains the other.
            loop += plainLoop(clients, query);
            if (ready < 0)
                print(QString());
        }
        // The sum over all queries becomes the mean of one keystroke, so short queries that match
        // many clients and long ones that match few weigh the same.
        listRuns << list / typed.size();
        loopRuns << loop / typed.size();
    }
    // The check has its own pass because literalList fetches and sorts every client, work that
    // must stay out of the measured loops. The rows are compared after each letter, not just at
    // the end of a word.
    bool same = true;
    for (const QString& query : typed) {
        model.setQuery(query);
        same = same && rows(model) == literalList(context, query);
    }
    print(ratioLine("a", QStringLiteral("client list, one keystroke"), median(listRuns), median(loopRuns), same, 1));

    // The editor writes the last name at every keystroke; the list sorts and filters the client again each time.
    const QString query = QStringLiteral("peeters");
    // With this query in place the edits change the rows and not only their order: unless another
    // field matches, the client enters the list at the seventh letter, when its name becomes
    // "Peeters".
    model.setQuery(query);
    const auto edited = clients.at(clients.size() / 3);
    // A copy is needed here, since the getter returns a reference to the very text the edits
    // overwrite.
    const QString original = edited->lastName();
    const QString typedName = QStringLiteral("Peeters-Van Damme");
    QList<qint64> editRuns;
    for (int run = 0; run < runs; ++run) {
        qint64 total = 0;
        for (qsizetype length = 1; length <= typedName.size(); ++length) {
            QElapsedTimer timer;
            timer.start();
            edited->setLastName(typedName.left(length));
            // Delivers the calls queued for the context at once. No event loop runs in this
            // program, so without this line they would stay queued and the model could be read
            // before it learned of the edit.
            QCoreApplication::sendPostedEvents(&context, QEvent::MetaCall);
            const int ready = model.rowCount();
            total += timer.nsecsElapsed();
            if (ready < 0)
                print(QString());
        }
        editRuns << total / typedName.size();
        // Done after the sample is stored, so that each run starts from the same name and the way
        // back is not timed.
        edited->setLastName(original);
        QCoreApplication::sendPostedEvents(&context, QEvent::MetaCall);
    }
    edited->setLastName(typedName);
    QCoreApplication::sendPostedEvents(&context, QEvent::MetaCall);
    // Equal lists alone would not prove that the edit was noticed, so the edited client must also
    // have a row of its own.
    const bool editedSame = rows(model) == literalList(context, query) && model.rowOf(edited.get()) >= 0;
    QList<qint64> referenceRuns;
    for (int run = 0; run < runs; ++run)
        referenceRuns << plainLoop(clients, query);
    print(ratioLine(
        "b", QStringLiteral("client list, last name edited"), median(editRuns), median(referenceRuns), editedSame, 1));
    edited->setLastName(original);
    QCoreApplication::sendPostedEvents(&context, QEvent::MetaCall);
}

// Every figure of the dashboard and the texts it shows, as one refresh works them out.
struct Refresh {
    // The figures travel with the texts so that they can be checked once the timer has stopped.
    DashboardStatistics stats;
    QStringList texts;
};

Refresh refresh(const ModelContext& context, const QDateTime& now)
{
    // The statistics are given the jobs newest first, and fetching them in that order is part of
    // the measured refresh.
    DashboardStatistics stats(DashboardStatistics::newestFirst(context), now);
    // Eight texts here and one for each of the twelve months make the 20 that dashboardFigure
    // expects at least; each ranking row adds two more.
    QStringList texts{QString::number(context.fetchCount<Client>()), QString::number(context.fetchCount<Vehicle>()),
        QString::number(stats.jobsThisMonth().size()), ByteCount::fileSize(FileTotals::workOut(context).bytes),
        Format::euro(stats.revenueThisMonth()), Format::euro(stats.revenueThisYear()), Format::euro(stats.unpaid()),
        QString::number(stats.jobs().size())};
    for (const auto& month : stats.monthlyRevenue())
        texts << QLocale(QStringLiteral("fr_BE")).toString(month.month.date(), QStringLiteral("MMM"));
    for (const auto* ranking : {&stats.topBrands(), &stats.revenueByService(), &stats.gainByEngine()})
        for (const auto& row : *ranking)
            texts << row.label << row.text;
    return {std::move(stats), std::move(texts)};
}

// The figures as their rules are written: a pass per figure, twelve passes for the months.
bool sameAsTheRules(const ModelContext& context, const DashboardStatistics& stats, const QDateTime& now)
{
    // Newest first is the order the checks rely on: it decides the order of the job lists, the
    // order in which prices are added and which spelling of a brand is met first.
    auto jobs = context.fetch<Job>();
    std::stable_sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) { return a->date() > b->date(); });
    const QDate today = now.date();
    const auto inMonth = [](const QDate& a, const QDate& b) { return a.year() == b.year() && a.month() == b.month(); };
    QList<std::shared_ptr<Job>> active;
    for (const auto& job : jobs)
        if (job->jobStatus() != JobStatus::cancelled)
            active << job;
    QList<std::shared_ptr<Job>> thisMonth;
    double revenueMonth = 0;
    double revenueYear = 0;
    double unpaid = 0;
    QList<std::shared_ptr<Job>> toFinish;
    for (const auto& job : active)
        if (inMonth(job->date().date(), today)) {
            thisMonth << job;
            revenueMonth += job->price().value_or(0);
        }
    for (const auto& job : active)
        if (job->date().date().year() == today.year())
            revenueYear += job->price().value_or(0);
    for (const auto& job : jobs)
        if (!job->paid() && job->jobStatus() != JobStatus::cancelled)
            unpaid += job->price().value_or(0);
    // Planned and in-progress jobs always count as unfinished, a done one only while its original
    // or modified file is missing, and a cancelled one never.
    for (const auto& job : jobs) {
        const JobStatus status = job->jobStatus();
        if (status == JobStatus::planned || status == JobStatus::inProgress
            || (status == JobStatus::done && (!job->hasOriginal() || !job->hasModified())))
            toFinish << job;
    }
    // The lists must hold the same job objects in the same order, and the sums must be equal to
    // the last bit, with no tolerance. Adding the prices in another order could already break
    // that.
    bool same = stats.jobs() == jobs && stats.activeJobs() == active && stats.jobsThisMonth() == thisMonth
        && stats.revenueThisMonth() == revenueMonth && stats.revenueThisYear() == revenueYear
        && stats.unpaid() == unpaid && stats.toFinish() == toFinish;

    // In March 2026 this gives 1 April 2025, and the twelfth month is March 2026 itself. Starting
    // from the first of the month keeps addMonths from shortening a day such as the 31st.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-11);
    for (int i = 0; i < 12; ++i) {
        const QDate month = first.addMonths(i);
        double paid = 0;
        double open = 0;
        for (const auto& job : active)
            if (inMonth(job->date().date(), month))
                (job->paid() ? paid : open) += job->price().value_or(0);
        const auto& shown = stats.monthlyRevenue().at(i);
        same = same && shown.month.date() == month && shown.paid == paid && shown.unpaid == open;
    }

    using Row = DashboardStatistics::StatRow;
    // The cut comes after the sort, so ties at the edge of the ranking are settled by label. A
    // shorter list comes back whole.
    const auto finish = [](QList<Row> rows) {
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return a.value != b.value ? a.value > b.value : FetchOrder::compareTexts(a.label, b.label) < 0;
        });
        return rows.mid(0, DashboardStatistics::rankingSize);
    };
    // A QHash has no dependable order, so the keys are also kept in the order they are first met.
    QList<QString> brandKeys;
    QHash<QString, QStringList> brands;
    for (const auto& job : active) {
        const auto vehicle = job->vehicle();
        const QString brand = vehicle ? Text::trimSpaces(vehicle->brand()) : QString();
        if (brand.isEmpty())
            continue;
        // The test must come before the hash is written to, because operator[] creates the entry.
        // The first spelling met, that of the newest job, becomes the label of the whole group.
        if (!brands.contains(brand.toUpper()))
            brandKeys << brand.toUpper();
        brands[brand.toUpper()] << brand;
    }
    QList<Row> brandRows;
    for (const QString& key : brandKeys) {
        const QStringList& texts = brands.value(key);
        brandRows.append(
            {DashboardStatistics::capitalised(texts.first()), double(texts.size()), QString::number(texts.size())});
    }
    QList<QString> serviceKeys;
    QHash<QString, double> services;
    for (const auto& job : active) {
        // A service whose jobs are all free or unpriced gets no row at all. Unlike brands, service
        // names are grouped by their exact text.
        if (!job->price() || *job->price() <= 0)
            continue;
        if (!services.contains(job->service()))
            serviceKeys << job->service();
        services[job->service()] += *job->price();
    }
    QList<Row> serviceRows;
    for (const QString& key : serviceKeys)
        serviceRows.append({key, services.value(key), Format::euro(services.value(key))});
    QList<QString> engineKeys;
    QHash<QString, QList<std::pair<double, double>>> engines;
    for (const auto& job : active) {
        const auto vehicle = job->vehicle();
        // Requiring a stock power of at least 1 also protects the division in the percentage
        // below.
        if (!vehicle || !vehicle->stockHP() || *vehicle->stockHP() < 1 || !job->tunedHP() || *job->tunedHP() < 1)
            continue;
        // Case is kept here, so "Audi 1.0 TDI" and "AUDI 1.0 TDI" are two engines although they
        // count as one brand.
        const QString key = vehicle->engine().isEmpty() ? vehicle->displayName()
                                                        : Text::trimSpaces(vehicle->brand() + u' ' + vehicle->engine());
        const double gain = double(*job->tunedHP() - *vehicle->stockHP());
        if (!engines.contains(key))
            engineKeys << key;
        engines[key].append({gain, gain / double(*vehicle->stockHP()) * 100});
    }
    QList<Row> engineRows;
    for (const QString& key : engineKeys) {
        const auto& group = engines.value(key);
        double gain = 0;
        double percent = 0;
        for (const auto& [g, p] : group) {
            gain += g;
            percent += p;
        }
        const auto n = group.size();
        // The percentage is the mean of each job's own percentage. Gains of 100 to 150 and 200 to
        // 250 give (50 + 25) / 2 = 37.5 %, not the 33.3 % of the summed powers.
        gain /= double(n);
        percent /= double(n);
        // The sign follows the rounded number: a negative one brings its own minus, and zero is
        // written "+0".
        const auto signedWhole = [](double value) {
            const qint64 rounded = Rounding::halfAwayFromZero(value);
            return (rounded < 0 ? QString() : QStringLiteral("+")) + QString::number(rounded);
        };
        // The row is ranked by the unrounded mean gain; only its text is rounded. The number of
        // jobs is added to the label from two jobs on.
        engineRows.append({n == 1 ? key : key + QStringLiteral(" (%1)").arg(n), gain,
            signedWhole(gain) + QStringLiteral(" ch · ") + signedWhole(percent) + QStringLiteral(" %")});
    }
    return same && stats.topBrands() == finish(brandRows) && stats.revenueByService() == finish(serviceRows)
        && stats.gainByEngine() == finish(engineRows);
}

// Each run edits another job, 977 places further on and wrapping at the end of the list. The new
// prices stay in the context afterwards.
void dashboardFigure(ModelContext& context, const QDateTime& now)
{
    const auto jobs = context.fetch<Job>();
    const auto files = context.fetch<TuneFile>();
    QList<qint64> refreshRuns;
    QList<qint64> referenceRuns;
    bool same = true;
    for (int run = 0; run < runs; ++run) {
        // One job edited, as its sheet does, then the dashboard worked out again.
        jobs.at(run * 977 % jobs.size())->setPrice(400.0 + run);
        // Whatever the edit queued for the context is handled before the timer starts, so the
        // figure covers the refresh alone.
        QCoreApplication::sendPostedEvents(&context, QEvent::MetaCall);
        QElapsedTimer timer;
        timer.start();
        const Refresh done = refresh(context, now);
        refreshRuns << timer.nsecsElapsed();
        same = same && sameAsTheRules(context, done.stats, now) && done.texts.size() >= 20;

        timer.restart();
        // Months are numbered without a break across years: March 2026 is 24314 and April 2025 is
        // 24303, so April lies 11 back and lands in months[0]. Later or older dates fall outside 0
        // to 11 and are skipped.
        const int current = now.date().year() * 12 + now.date().month() - 1;
        double months[12] = {};
        for (const auto& job : jobs) {
            if (job->jobStatus() == JobStatus::cancelled)
                continue;
            const QDate date = job->date().date();
            const int back = current - (date.year() * 12 + date.month() - 1);
            if (back >= 0 && back < 12)
                months[11 - back] += job->price().value_or(0);
        }
        qint64 bytes = 0;
        for (const auto& file : files)
            bytes += file->size();
        referenceRuns << timer.nsecsElapsed();
        // Uses both results after the timer has stopped, as plainLoop does with its count.
        if (bytes < 0 || std::isnan(months[0]))
            print(QString());
    }
    print(ratioLine("c", QStringLiteral("dashboard refresh after one job edit"), median(refreshRuns),
        median(referenceRuns), same, 40));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Read once, so that the refresh and its check agree on the current month even if the run
    // passes midnight.
    const QDateTime now = QDateTime::currentDateTime();
    if (arguments.size() == 3 && arguments.at(1) == QStringLiteral("--generate")) {
        generate(arguments.at(2), busyWorkshop);
        // The opened context is a temporary that lives until the end of this statement, long
        // enough for widen to save.
        widen(*openOrDie(arguments.at(2)), now);
        return 0;
    }
    // Declared before the context, so the folder is removed only after the store in it has been
    // closed. A folder given as argument is kept, and a store found there is opened as it is, with
    // the job dates of the day it was generated.
    QTemporaryDir temporary;
    const QString busy = QDir(arguments.size() > 1 ? arguments.at(1) : temporary.path()).filePath("busy-wide");
    if (!QFileInfo::exists(QDir(busy).filePath(ModelContext::storeFileName))) {
        QDir().mkpath(busy);
        // Generated in a child process, so that the memory of the generation does not count in (d).
        if (QProcess::execute(app.applicationFilePath(), {QStringLiteral("--generate"), busy}) != 0) {
            // Also reached when the child crashed or could not be started, as QProcess::execute
            // then returns a negative number.
            print(QStringLiteral("La génération a échoué."));
            return 1;
        }
    }
    auto context = openOrDie(busy);
    print(QStringLiteral("Library: %1 clients, %2 vehicles, %3 jobs, %4 tune files")
              .arg(context->fetchCount<Client>())
              .arg(context->fetchCount<Vehicle>())
              .arg(context->fetchCount<Job>())
              .arg(context->fetchCount<TuneFile>()));

    // The model stays alive to the end of main, so its caches still exist during the dashboard
    // refreshes and count in (d).
    const auto model = ClientList::makeModel(*context);
    searchFigures(*context, *model);
    dashboardFigure(*context, now);
    // VmHWM is the highest resident size the process has reached so far, so this line has to come
    // last. It also covers the lists built by the checks.
    print(QStringLiteral("(d) peak memory after load, caches and one refresh: %1 MB (goal <= 400 MB)")
              .arg(double(statusKilobytes("VmHWM:")) / 1024.0, 0, 'f', 0));
    return 0;
}
