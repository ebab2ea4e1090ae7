// The live record lists over a busy workshop's ten years.
//
//   bench_Lists [folder]
//
// Generates the library in the folder (a temporary one by default), opens it, and for the list of the 60 000 jobs
// (search text from the job, its vehicle and its client) and of the 20 000 clients prints (a) the median time of a
// keystroke of a scripted search until the rows are current, against a plain loop that builds each record's text
// and tests it, (b) the time until the row of one record edited through its setter is current, against building the
// whole list again, and (c) the memory the job list adds to the loaded store.

#include "BenchSupport.h"
#include "support/TenYearLibrary.h"

#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "queries/JobList.h"
#include "queries/RecordListModel.h"
#include "queries/RecordReaders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>

using namespace BenchSupport;
using namespace TenYearLibrary;

namespace {

QString clientText(const Client& client)
{
    QStringList parts{client.firstName(), client.lastName(), client.company(), client.email(), client.phone(),
        client.city(), client.vatNumber()};
    for (const auto& vehicle : client.vehicles())
        parts << vehicle->brand() << vehicle->model() << vehicle->plate() << vehicle->vin() << vehicle->ecu();
    return parts.join(u' ');
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

qint64 heapBytes()
{
    return qint64(mallinfo2().uordblks);
}

// "peugeot" typed key by key, the field cleared, then a query that matches nothing.
QStringList keystrokes()
{
    QStringList typed;
    const QString word = QStringLiteral("peugeot");
    for (qsizetype length = 1; length <= word.size(); ++length)
        typed << word.left(length);
    typed << QString() << QStringLiteral("x") << QStringLiteral("xq") << QStringLiteral("xqz");
    return typed;
}

template <class T> struct Measure {
    const char* label;
    std::function<QString(const T&)> text;
    RecordListModel::Readers readers;
    std::function<void(T&, int)> edit;
};

template <class T> void measure(ModelContext& context, const Measure<T>& m)
{
    const auto records = context.fetch<T>();
    RecordListModel model(context, RecordListModel::setup<T>(m.text, m.readers));

    QList<qint64> listRuns;
    QList<qint64> loopRuns;
    qsizetype matched = 0;
    for (int round = 0; round < 3; ++round) {
        for (const QString& query : keystrokes()) {
            QElapsedTimer timer;
            timer.start();
            model.setQuery(query);
            listRuns << timer.nsecsElapsed();

            timer.restart();
            QList<std::shared_ptr<T>> kept;
            for (const auto& record : records) {
                if (query.isEmpty() || m.text(*record).contains(query, Qt::CaseInsensitive))
                    kept.append(record);
            }
            loopRuns << timer.nsecsElapsed();
            matched += kept.size() - model.rowCount();
        }
    }
    if (matched != 0)
        print(QStringLiteral("The list and the loop disagree."));
    print(QStringLiteral("(a) %1: keystroke of a search: %2 ms for the live list, %3 ms for a plain loop; ratio %4 "
                         "(goal <= 0.5)")
              .arg(QLatin1String(m.label))
              .arg(double(median(listRuns)) / 1e6, 0, 'f', 2)
              .arg(double(median(loopRuns)) / 1e6, 0, 'f', 2)
              .arg(double(median(listRuns)) / double(median(loopRuns)), 0, 'f', 4));

    model.setQuery(QString());
    QList<qint64> editRuns;
    QList<qint64> rebuildRuns;
    for (int i = 0; i < 21; ++i) {
        const auto& record = records.at((i * 7919) % records.size());
        QElapsedTimer timer;
        timer.start();
        m.edit(*record, i);
        QCoreApplication::sendPostedEvents(&context, QEvent::MetaCall);
        editRuns << timer.nsecsElapsed();
        if (model.rowOf(record.get()) < 0)
            print(QStringLiteral("The edited record left the list."));
    }
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        RecordListModel rebuilt(context, RecordListModel::setup<T>(m.text, m.readers));
        rebuildRuns << timer.nsecsElapsed();
    }
    print(QStringLiteral("(b) %1: one record edited: %2 ms until its row is current, %3 ms to build the list again; "
                         "ratio %4 (goal <= 0.01)")
              .arg(QLatin1String(m.label))
              .arg(double(median(editRuns)) / 1e6, 0, 'f', 3)
              .arg(double(median(rebuildRuns)) / 1e6, 0, 'f', 1)
              .arg(double(median(editRuns)) / double(median(rebuildRuns)), 0, 'f', 6));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QTemporaryDir temporary;
    const QString busy = QDir(arguments.size() > 1 ? arguments.at(1) : temporary.path()).filePath("busy");
    if (!QFileInfo::exists(QDir(busy).filePath(ModelContext::storeFileName))) {
        QDir().mkpath(busy);
        generate(busy, busyWorkshop);
    }
    auto context = openOrDie(busy);
    print(QStringLiteral("Library: %1 jobs, %2 clients")
              .arg(context->fetchCount<Job>())
              .arg(context->fetchCount<Client>()));

    const qint64 heapBefore = heapBytes();
    {
        RecordListModel jobs(*context, RecordListModel::setup<Job>(JobList::searchText, RecordReaders::jobsReading));
        jobs.setLessThan<Job>([](const Job& a, const Job& b) { return a.date() > b.date(); });
        const qint64 added = heapBytes() - heapBefore;
        print(QStringLiteral("(c) jobs: memory the list and its keys add to the loaded store: %1 MB (goal <= 32 MB)")
                  .arg(double(added) / (1024.0 * 1024.0), 0, 'f', 1));
    }

    measure<Job>(*context, {"jobs", JobList::searchText, RecordReaders::jobsReading, [](Job& job, int i) {
                                job.setService(QStringLiteral("Diagnostic %1").arg(i));
                            }});
    measure<Client>(*context, {"clients", clientText, RecordReaders::clientsReading, [](Client& client, int i) {
                                   client.setCity(QStringLiteral("Liège %1").arg(i));
                               }});
    return 0;
}
