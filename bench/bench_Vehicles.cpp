// The vehicles section's list and the vehicle picker over a busy workshop's ten years.
//
//   bench_Vehicles [folder]
//
// Generates the library in the folder (a temporary one by default), opens it, and prints, each as the median of 5
// runs against a plain loop that tests QString::contains (case set aside) on each vehicle's brand, model, engine,
// plate, VIN, control units and owner's name: (a) a keystroke of the vehicle list until its rows are filtered and in
// their order, with all fuels and with one fuel, (b) a keystroke of the picker until its hits are ready, (c) one
// vehicle's brand changed, as its editor does per keystroke, until the list is filtered and in order again; and (d)
// the peak memory once the library and both lists are loaded. Each of (a) to (c) also checks its rows against the
// literal rule (every vehicle's text folded at each keystroke, then a stable sort).

#include "BenchSupport.h"
#include "support/TenYearLibrary.h"

#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/Text.h"
#include "queries/RecordListModel.h"
#include "queries/VehicleList.h"
#include "queries/VehiclePicker.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

using namespace BenchSupport;
using namespace TenYearLibrary;

namespace {

using Vehicles = QList<std::shared_ptr<Vehicle>>;

// A brand without its accent, a plate without its dashes, a VIN fragment, an engine control unit and a query that
// matches nothing, each typed letter by letter.
QList<QStringList> typedQueries()
{
    QList<QStringList> queries;
    for (const char* word : {"skoda", "1abc042", "zz1kz0001234", "edc17c4", "xqzw"}) {
        const QString whole = QString::fromUtf8(word);
        QStringList keystrokes;
        for (qsizetype length = 1; length <= whole.size(); ++length)
            keystrokes << whole.left(length);
        queries << keystrokes;
    }
    return queries;
}

// The reference: what a plain search would test on each vehicle, without folding, compact forms or order.
qsizetype plainLoop(const Vehicles& vehicles, const QString& query, const std::optional<QString>& fuel)
{
    qsizetype kept = 0;
    for (const auto& vehicle : vehicles) {
        if (fuel && vehicle->fuel() != *fuel)
            continue;
        const auto owner = vehicle->client();
        for (const QString& field : {vehicle->brand(), vehicle->model(), vehicle->engine(), vehicle->plate(),
                 vehicle->vin(), vehicle->ecu(), vehicle->tcu(), owner ? owner->fullName() : QString()}) {
            if (field.contains(query, Qt::CaseInsensitive)) {
                ++kept;
                break;
            }
        }
    }
    return kept;
}

// The literal rule: each vehicle's joined text folded and tested now, the compact forms for those it misses.
Vehicles literalMatches(const Vehicles& vehicles, const QString& search, const std::optional<QString>& fuel,
    const std::function<QString(const Vehicle&)>& text)
{
    const QString query = Text::folded(Text::trimSpaces(search));
    const QString compactQuery = VehicleList::compact(query);
    Vehicles kept;
    for (const auto& vehicle : vehicles) {
        if (fuel && vehicle->fuel() != *fuel)
            continue;
        if (query.isEmpty()) {
            kept << vehicle;
            continue;
        }
        const QString joined = text(*vehicle);
        if (Text::folded(joined).contains(query)
            || (!compactQuery.isEmpty() && VehicleList::compact(joined).contains(compactQuery)))
            kept << vehicle;
    }
    return kept;
}

Vehicles literalList(const Vehicles& vehicles, const QString& search, const std::optional<QString>& fuel)
{
    Vehicles kept = literalMatches(vehicles, search, fuel, VehicleList::searchText);
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(kept.begin(), kept.end(),
        [&](const auto& a, const auto& b) { return collator.compare(a->displayName(), b->displayName()) < 0; });
    return kept;
}

Vehicles literalHits(const Vehicles& vehicles, const QString& search)
{
    const Vehicles kept = literalMatches(vehicles, search, std::nullopt, VehiclePicker::searchText);
    // Each moment worked out once: the order of comparing the dates themselves, only sooner.
    QList<std::pair<qint64, std::shared_ptr<Vehicle>>> dated;
    for (const auto& vehicle : kept)
        dated.append({VehiclePicker::lastActivity(*vehicle).toMSecsSinceEpoch(), vehicle});
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    Vehicles first;
    for (qsizetype i = 0; i < std::min<qsizetype>(dated.size(), VehiclePicker::maxHits); ++i)
        first << dated.at(i).second;
    return first;
}

Vehicles rows(const RecordListModel& model)
{
    Vehicles listed;
    for (int row = 0; row < model.rowCount(); ++row)
        listed << model.at<Vehicle>(row);
    return listed;
}

QString line(const QString& label, qint64 measured, qint64 reference, qsizetype steps, bool same)
{
    return QStringLiteral("%1: %2 ms against %3 ms for a plain loop; same: %4; ratio %5 (goal <= 1)")
        .arg(label)
        .arg(milliseconds(measured) / double(steps), 0, 'f', 2)
        .arg(milliseconds(reference) / double(steps), 0, 'f', 2)
        .arg(same ? QStringLiteral("yes") : QStringLiteral("no"))
        .arg(double(measured) / double(reference), 0, 'f', 3);
}

// The whole typing, run 5 times: the median total of the step and of the plain loop, and whether every step gave
// the literal rule's rows.
struct Typing {
    qint64 measured = 0;
    qint64 reference = 0;
    qsizetype steps = 0;
    bool same = true;
};

Typing typeQueries(const Vehicles& vehicles, const std::optional<QString>& fuel,
    const std::function<void(const QString&)>& step, const std::function<Vehicles(const QString&)>& shown,
    const std::function<Vehicles(const QString&)>& literal)
{
    Typing typing;
    QList<qint64> measuredRuns;
    QList<qint64> referenceRuns;
    volatile qsizetype sink = 0;
    for (int run = 0; run < 5; ++run) {
        qint64 measured = 0;
        qint64 reference = 0;
        typing.steps = 0;
        for (const QStringList& keystrokes : typedQueries()) {
            for (const QString& query : keystrokes) {
                QElapsedTimer timer;
                timer.start();
                step(query);
                measured += timer.nsecsElapsed();
                timer.restart();
                sink = sink + plainLoop(vehicles, query, fuel);
                reference += timer.nsecsElapsed();
                ++typing.steps;
                if (run == 0 && shown(query) != literal(query))
                    typing.same = false;
            }
            step(QString());
        }
        measuredRuns << measured;
        referenceRuns << reference;
    }
    typing.measured = median(measuredRuns);
    typing.reference = median(referenceRuns);
    return typing;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QStringLiteral("fr_BE")));
    const QStringList arguments = app.arguments();
    QTemporaryDir temporary;
    const QString root = arguments.size() > 1 ? arguments.at(1) : temporary.path();
    const QString busy = QDir(root).filePath("busy");
    if (!QFileInfo::exists(QDir(busy).filePath(ModelContext::storeFileName))) {
        QDir().mkpath(busy);
        generate(busy, busyWorkshop);
        // Measured in a process of its own, so that the memory of the generation does not count.
        return QProcess::execute(app.applicationFilePath(), {root});
    }
    auto context = openOrDie(busy);
    const Vehicles vehicles = context->fetch<Vehicle>();
    QElapsedTimer timer;
    timer.start();
    const auto list = VehicleList::makeModel(*context);
    const qint64 listBuilt = timer.nsecsElapsed();
    timer.restart();
    auto picker = VehiclePicker::makeModel(*context);
    const qint64 pickerBuilt = timer.nsecsElapsed();
    const qint64 peakKilobytes = statusKilobytes("VmHWM:");
    print(QStringLiteral("Library: %1 vehicles of %2 fuels, %3 jobs; the list built in %4 ms, the picker's in %5 ms")
              .arg(vehicles.size())
              .arg(VehicleList::fuelChoices(vehicles).size())
              .arg(context->fetchCount<Job>())
              .arg(milliseconds(listBuilt), 0, 'f', 0)
              .arg(milliseconds(pickerBuilt), 0, 'f', 0));

    for (const std::optional<QString>& fuel : {std::optional<QString>(), std::optional(QStringLiteral("Diesel"))}) {
        VehicleList::setFuel(*list, fuel);
        const Typing typing = typeQueries(
            vehicles, fuel, [&](const QString& query) { list->setQuery(query); },
            [&](const QString&) { return rows(*list); },
            [&](const QString& query) { return literalList(vehicles, query, fuel); });
        print(line(fuel ? QStringLiteral("(a) vehicle list per keystroke, fuel %1").arg(*fuel)
                        : QStringLiteral("(a) vehicle list per keystroke, all fuels"),
            typing.measured, typing.reference, typing.steps, typing.same));
    }
    VehicleList::setFuel(*list, std::nullopt);

    const Typing hits = typeQueries(
        vehicles, std::nullopt,
        [&](const QString& query) {
            picker->setQuery(query);
            const volatile qsizetype shown = VehiclePicker::hits(*picker).size();
            Q_UNUSED(shown);
        },
        [&](const QString&) { return VehiclePicker::hits(*picker); },
        [&](const QString& query) { return literalHits(vehicles, query); });
    print(line(QStringLiteral("(b) picker hits per keystroke"), hits.measured, hits.reference, hits.steps, hits.same));
    // The picker is closed while the vehicle editor is open.
    picker.reset();

    // The brand typed letter by letter into one vehicle, with a search in force that the edit moves it in and out of.
    const QString query = QStringLiteral("skoda");
    list->setQuery(query);
    QList<qint64> editRuns;
    QList<qint64> referenceRuns;
    bool same = true;
    qsizetype steps = 0;
    volatile qsizetype sink = 0;
    for (int run = 0; run < 5; ++run) {
        const auto& edited = vehicles.at((run * 7919 + 3) % vehicles.size());
        const QString original = edited->brand();
        qint64 measured = 0;
        qint64 reference = 0;
        steps = 0;
        const QString typed = QStringLiteral("Škoda Auto");
        for (qsizetype length = 0; length <= typed.size(); ++length) {
            QElapsedTimer edit;
            edit.start();
            edited->setBrand(typed.left(length));
            QCoreApplication::sendPostedEvents(context.get(), QEvent::MetaCall);
            measured += edit.nsecsElapsed();
            edit.restart();
            sink = sink + plainLoop(vehicles, query, std::nullopt);
            reference += edit.nsecsElapsed();
            ++steps;
            if (run == 0 && (length % 3 == 0) && rows(*list) != literalList(vehicles, query, std::nullopt))
                same = false;
        }
        edited->setBrand(original);
        QCoreApplication::sendPostedEvents(context.get(), QEvent::MetaCall);
        editRuns << measured;
        referenceRuns << reference;
    }
    print(line(QStringLiteral("(c) one brand edited per keystroke, list filtered and ordered again"), median(editRuns),
        median(referenceRuns), steps, same));

    print(QStringLiteral("(d) peak memory after load and both lists: %1 MB (goal <= 400 MB)")
              .arg(double(peakKilobytes) / 1024, 0, 'f', 0));
    return 0;
}
