// The billing list over a busy workshop's ten years (30 000 documents, 20 000 clients).
//
//   bench_BillingList [folder]
//
// Generates the library in the folder (a temporary one by default), opens it, and drives the core model of the
// billing screen. Against a plain loop that builds each document's search text from the record, tests it with
// QString::contains and stable-sorts the kept documents by issue (or creation) date, it prints (a) the median time
// of a keystroke of a scripted search until the rows are current, under "Tout" and "À encaisser"; (b) the median
// time until the rows, the overdue count and the amount to collect are current after one document is edited through
// its setters, against the loop that also counts and sums; (c) the memory the model and its caches add to the
// loaded store, with the time of its first build.

#include "BenchSupport.h"
#include "support/TenYearLibrary.h"

#include "billing/BillingList.h"
#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/ModelContext.h"
#include "platform/Clock.h"
#include "platform/Rounding.h"
#include "queries/RecordListModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>

using namespace BenchSupport;
using namespace TenYearLibrary;

namespace {

using Documents = QList<std::shared_ptr<BillingDocument>>;

// A day inside the generated years, so that some invoices are overdue and some are not.
class BenchClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 14), QTime(10, 0)); }
};

// "dupont" typed key by key, the field cleared, "F0001", "elodie", then a query that matches nothing.
QStringList keystrokes()
{
    QStringList typed;
    for (const QString& word :
        {QStringLiteral("dupont"), QStringLiteral("F0001"), QStringLiteral("elodie"), QStringLiteral("xqzw")}) {
        for (qsizetype length = 1; length <= word.size(); ++length)
            typed << word.left(length);
        typed << QString();
    }
    return typed;
}

// The plain way: every text built from the record and tested, the kept documents sorted.
Documents plainLoop(const Documents& all, BillingFilter filter, const QString& query, const QDateTime& now)
{
    Documents kept;
    for (const auto& document : all) {
        if (!filter.accepts(*document, now))
            continue;
        if (!query.isEmpty()) {
            const PartyInfo buyer = document->buyerInfo();
            const QString text = document->number().value_or(QString()) + u' '
                + (buyer.company.isEmpty() ? buyer.name : buyer.company) + u' ' + buyer.name + u' '
                + document->vehicleLabel();
            if (!text.contains(query, Qt::CaseInsensitive))
                continue;
        }
        kept.append(document);
    }
    std::stable_sort(kept.begin(), kept.end(),
        [](const auto& a, const auto& b) { return BillingList::sortKey(*a) > BillingList::sortKey(*b); });
    return kept;
}

void settle(ModelContext& context)
{
    QCoreApplication::sendPostedEvents(&context, QEvent::MetaCall);
}

qint64 residentKilobytes()
{
    malloc_trim(0);
    return statusKilobytes("VmRSS:");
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
    // Newest first, as the screen's store order gives them to the loop.
    Documents all = context->fetch<BillingDocument>();
    std::reverse(all.begin(), all.end());
    print(QStringLiteral("Library: %1 documents, %2 clients")
              .arg(context->fetchCount<BillingDocument>())
              .arg(context->fetchCount<Client>()));
    const BenchClock clock;
    const QDateTime now = clock.now();

    const qint64 before = residentKilobytes();
    QElapsedTimer built;
    built.start();
    BillingList list(*context, clock);
    list.unpaidTotal();
    const qint64 buildNs = built.nsecsElapsed();
    // Every search key is folded at the first search.
    list.setSearch(QStringLiteral("dupont"));
    list.setSearch(QString());
    const qint64 after = residentKilobytes();

    // (a) a scripted search, under "Tout" and under "À encaisser"
    QList<qint64> listRuns;
    QList<qint64> loopRuns;
    qsizetype disagreements = 0;
    for (const BillingFilter filter :
        {BillingFilter(BillingFilter::Case::all), BillingFilter(BillingFilter::Case::unpaid)}) {
        list.setSearch(QString());
        list.setFilter(filter);
        for (int round = 0; round < 3; ++round) {
            for (const QString& query : keystrokes()) {
                QElapsedTimer timer;
                timer.start();
                list.setSearch(query);
                listRuns << timer.nsecsElapsed();

                timer.restart();
                const Documents kept = plainLoop(all, filter, query, now);
                loopRuns << timer.nsecsElapsed();
                // The list also finds "Élodie" for "elodie", which the loop's comparison cannot.
                if (!query.startsWith(u'e') && kept.size() != list.model().rowCount())
                    ++disagreements;
            }
        }
    }
    if (disagreements > 0)
        print(QStringLiteral("The list and the loop disagree %1 times.").arg(disagreements));
    print(QStringLiteral("(a) keystroke of a search: %1 ms for the list, %2 ms for a plain loop; ratio %3 "
                         "(goal <= 0.5)")
              .arg(milliseconds(median(listRuns)), 0, 'f', 2)
              .arg(milliseconds(median(loopRuns)), 0, 'f', 2)
              .arg(double(median(listRuns)) / double(median(loopRuns)), 0, 'f', 4));

    // (b) one draft edited as the editor does: a line's description, then its price
    list.setFilter(BillingFilter::Case::all);
    list.setSearch(QStringLiteral("dupont"));
    Documents drafts;
    for (const auto& document : all) {
        if (!document->number())
            drafts.append(document);
    }
    QList<qint64> editRuns;
    QList<qint64> loopEditRuns;
    qint64 checksum = 0;
    for (int i = 0; i < 21; ++i) {
        const auto& document = drafts.at((i * 37) % drafts.size());
        for (int step = 0; step < 2; ++step) {
            QList<DocumentLine> lines = document->lines();
            if (step == 0)
                lines.first().description = QStringLiteral("Reprogrammation moteur · réglage %1").arg(i);
            else
                lines.first().unitCents += 100;
            QElapsedTimer timer;
            timer.start();
            document->setLines(lines);
            settle(*context);
            checksum += list.overdueCount() + list.unpaidTotal() + list.model().rowCount();
            editRuns << timer.nsecsElapsed();

            timer.restart();
            const Documents kept = plainLoop(all, BillingFilter::Case::all, QStringLiteral("dupont"), now);
            int overdue = 0;
            qint64 unpaid = 0;
            for (const auto& each : all) {
                if (each->isOverdue(now))
                    ++overdue;
                if (each->kind() == DocumentKind::invoice && each->status() == DocumentStatus::issued)
                    unpaid = Rounding::saturatingAdd(unpaid, each->dueCents());
            }
            checksum -= overdue + unpaid + kept.size();
            loopEditRuns << timer.nsecsElapsed();
        }
    }
    if (checksum != 0)
        print(QStringLiteral("The list and the loop disagree on the edited figures."));
    print(QStringLiteral("(b) one document edited: %1 ms until the rows, the overdue count and the amount to collect "
                         "are current, %2 ms for a plain loop; ratio %3 (goal <= 0.5)")
              .arg(milliseconds(median(editRuns)), 0, 'f', 3)
              .arg(milliseconds(median(loopEditRuns)), 0, 'f', 2)
              .arg(double(median(editRuns)) / double(median(loopEditRuns)), 0, 'f', 4));

    // (c) what the model and its caches hold once every search key has been folded
    print(QStringLiteral("(c) memory the list model and its caches add to the loaded store: %1 MB (goal <= 32 MB); "
                         "first build %2 ms")
              .arg(double(after - before) / 1024.0, 0, 'f', 1)
              .arg(milliseconds(buildNs), 0, 'f', 1));
    return 0;
}
