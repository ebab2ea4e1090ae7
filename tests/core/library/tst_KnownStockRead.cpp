/*
 * Checks how KnownStockRead finds other places in the library that hold the same stock read as a
 * given owner, a place being one job or one vehicle. Most slots build records in memory with
 * Shelf, pass its file list as the whole library, and compare the original names of the files
 * returned. Others check the French lines shown for a match and the tuned files that can be taken
 * over from it. The last slot puts the same kind of records in a real store and compares the
 * lookup through the context with the one over a full list, through edits, removals and a
 * reopening.
 */
#include "TestStore.h"
#include "library/KnownStockRead.h"
#include "model/Client.h"
#include "model/FileOwner.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixed origin for all added dates, so that the order by date does not depend on the clock.
const QDateTime start(QDate(2026, 3, 2), QTime(9, 0));

// A small library of records in memory: vehicles, jobs and their files, each file added a minute after the last
// unless told otherwise.
struct Shelf {
    // Files in the order they were made, which stands for the store's order when the list is
    // handed to matches. Tests also pick files from it by index.
    QList<std::shared_ptr<TuneFile>> all;
    // Without this list a client, vehicle or job would die as soon as the test dropped its own
    // pointer, and the files' links to it would go empty.
    QList<std::shared_ptr<Record>> kept; // links between records are weak
    int minute = 0;

    std::shared_ptr<Vehicle> vehicle(const QString& brand, const QString& clientName = QString())
    {
        auto made = std::make_shared<Vehicle>();
        made->setBrand(brand);
        // An empty name means no client at all, not a client without a name; placeLines relies on
        // the difference.
        if (!clientName.isEmpty()) {
            auto client = std::make_shared<Client>();
            client->setLastName(clientName);
            client->appendVehicle(made);
            kept.append(client);
        }
        kept.append(made);
        return made;
    }

    std::shared_ptr<Job> job(const std::shared_ptr<Vehicle>& on = nullptr)
    {
        auto made = std::make_shared<Job>();
        made->setDate(QDateTime(QDate(2026, 5, 14), QTime(10, 30)));
        if (on)
            on->appendJob(made);
        kept.append(made);
        return made;
    }

    std::shared_ptr<TuneFile> file(const FileOwner& owner, FileKind kind, const QString& digest, const QString& name,
        std::optional<QDateTime> at = std::nullopt)
    {
        auto made = std::make_shared<TuneFile>(kind, name, QStringLiteral("x/") + name, 10, digest);
        // The argument of value_or is worked out even when a date is given, so the minute moves on
        // for such files too. The first file without a date gets 09:01.
        made->setAddedAt(at.value_or(start.addSecs(60 * ++minute)));
        owner.append(made);
        all.append(made);
        return made;
    }
};

// Sixty-four characters, the length of a SHA-256 in hexadecimal. The tests in memory make do with
// short texts such as "aaa", since they only need equal or different digests.
QString digest(char c)
{
    return QString(64, QLatin1Char(c));
}

QStringList names(const QList<std::shared_ptr<TuneFile>>& files)
{
    QStringList shown;
    for (const auto& file : files)
        shown << file->originalName();
    return shown;
}

} // namespace

class TestKnownStockRead : public QObject {
    Q_OBJECT

private slots:
    // Only stock reads count, on both sides, and never the owner's own files.
    void onlyOtherStockReadsMatch()
    {
        Shelf s;
        const auto car = s.vehicle(QStringLiteral("Audi"));
        const auto job = s.job(car);
        FileOwner owner(job);
        s.file(FileOwner(s.job()), FileKind::original, QStringLiteral("aaa"), QStringLiteral("elsewhere.bin"));
        // No stock read on this job yet: nothing, even with a digest known elsewhere.
        s.file(owner, FileKind::modified, QStringLiteral("aaa"), QStringLiteral("tuned-here.bin"));
        // The owner holds "aaa" as a tuned file only, so the stock read elsewhere with that digest
        // is not a match.
        QVERIFY(KnownStockRead::matches(owner, s.all).isEmpty());

        s.file(owner, FileKind::original, QStringLiteral("aaa"), QStringLiteral("stock.bin"));
        // A second stock read with the same digest on the owner must not turn the owner itself
        // into a match.
        s.file(owner, FileKind::original, QStringLiteral("aaa"), QStringLiteral("stock-again.bin"));
        s.file(FileOwner(s.job()), FileKind::modified, QStringLiteral("aaa"), QStringLiteral("tuned-same-digest.bin"));
        auto unknownKind
            = s.file(FileOwner(s.job()), FileKind::original, QStringLiteral("aaa"), QStringLiteral("odd-kind.bin"));
        // The file starts as a stock read and then gets a kind text that is none of the known
        // ones, so it must no longer count as stock.
        unknownKind->setKindRaw(QStringLiteral("firmware"));
        QCOMPARE(names(KnownStockRead::matches(owner, s.all)), QStringList{QStringLiteral("elsewhere.bin")});
    }

    // One match per place, vehicles and jobs apart; the newest place first; the vehicle's own jobs count.
    void onePerPlaceNewestFirst()
    {
        Shelf s;
        const auto car = s.vehicle(QStringLiteral("Audi"));
        const auto job = s.job(car);
        FileOwner owner(job);
        s.file(owner, FileKind::original, QStringLiteral("aaa"), QStringLiteral("stock.bin"));
        // Minutes added: stock 1, sibling-1 2, sibling-2 3, vehicle 4, other-digest 5, newest 6.
        // The sibling job is one place, shown by its earlier file, so the order by date is 6, 4,
        // 2.
        const auto sibling = s.job(car);
        s.file(FileOwner(sibling), FileKind::original, QStringLiteral("aaa"), QStringLiteral("sibling-1.bin"));
        s.file(FileOwner(sibling), FileKind::original, QStringLiteral("aaa"), QStringLiteral("sibling-2.bin"));
        s.file(FileOwner(car), FileKind::original, QStringLiteral("aaa"), QStringLiteral("vehicle.bin"));
        s.file(FileOwner(s.job()), FileKind::original, QStringLiteral("bbb"), QStringLiteral("other-digest.bin"));
        s.file(FileOwner(s.job()), FileKind::original, QStringLiteral("aaa"), QStringLiteral("newest.bin"));
        QCOMPARE(names(KnownStockRead::matches(owner, s.all)),
            (QStringList{
                QStringLiteral("newest.bin"), QStringLiteral("vehicle.bin"), QStringLiteral("sibling-1.bin")}));

        // From the vehicle's side its own files never match, its jobs' stock reads do.
        FileOwner vehicleOwner(car);
        // The owner is now the vehicle, so vehicle.bin drops out and stock.bin, on the first job,
        // comes in last with minute 1.
        QCOMPARE(names(KnownStockRead::matches(vehicleOwner, s.all)),
            (QStringList{QStringLiteral("newest.bin"), QStringLiteral("sibling-1.bin"), QStringLiteral("stock.bin")}));
    }

    // Seven places: the heading counts seven, the banner lists five.
    void headingCountsEveryPlace()
    {
        Shelf s;
        FileOwner owner(s.job());
        s.file(owner, FileKind::original, QStringLiteral("aaa"), QStringLiteral("stock.bin"));
        for (int i = 0; i < 7; ++i)
            s.file(FileOwner(s.job()), FileKind::original, QStringLiteral("aaa"), QStringLiteral("seen.bin"));
        // Files added at the same moment keep the store's order.
        const QDateTime same = start.addDays(1);
        // Both files are a day later than the origin, so they come before the seven others, and
        // only their order in the list can separate them.
        s.file(FileOwner(s.job()), FileKind::original, QStringLiteral("aaa"), QStringLiteral("tie-1.bin"), same);
        s.file(FileOwner(s.job()), FileKind::original, QStringLiteral("aaa"), QStringLiteral("tie-2.bin"), same);
        const auto found = KnownStockRead::matches(owner, s.all);
        // Seven places from the loop and the two tied ones make nine; the owner's own job is not
        // counted.
        QCOMPARE(found.size(), 9);
        QCOMPARE(names(found.mid(0, 2)), (QStringList{QStringLiteral("tie-1.bin"), QStringLiteral("tie-2.bin")}));
        QCOMPARE(KnownStockRead::heading(found.size()),
            QStringLiteral("Fichier d'origine déjà connu — trouvé 9 fois ailleurs dans la bibliothèque"));
        // The limit on listed places is a separate constant: matches itself returns all nine.
        QCOMPARE(KnownStockRead::listedPlaces, 5);
    }

    // The place's two lines: vehicle and client, date and title or the vehicle's own files.
    void placeLines()
    {
        Shelf s;
        FileOwner owner(s.job());
        s.file(owner, FileKind::original, QStringLiteral("aaa"), QStringLiteral("stock.bin"));
        const auto withClient = s.vehicle(QStringLiteral("Golf"), QStringLiteral("Peeters"));
        const auto onJob
            = s.file(FileOwner(s.job(withClient)), FileKind::original, QStringLiteral("aaa"), QStringLiteral("a.bin"));
        // An empty brand and no client, to reach the fallback texts of both halves of the line.
        const auto noClient = s.vehicle(QString());
        const auto onVehicle
            = s.file(FileOwner(noClient), FileKind::original, QStringLiteral("aaa"), QStringLiteral("b.bin"));
        const auto loose
            = s.file(FileOwner(s.job()), FileKind::original, QStringLiteral("aaa"), QStringLiteral("c.bin"));

        QCOMPARE(KnownStockRead::placeLine(*onJob), QStringLiteral("Golf · Peeters"));
        // Shelf sets only the date of a job, so the title and the stage come from what a new Job
        // holds by default.
        QCOMPARE(KnownStockRead::detailLine(*onJob), QStringLiteral("14 mai 2026 · Reprogrammation moteur · Stage 1"));
        // The separator stays even when no client follows it.
        QCOMPARE(KnownStockRead::placeLine(*onVehicle), QStringLiteral("Nouveau véhicule · "));
        QCOMPARE(KnownStockRead::detailLine(*onVehicle), QStringLiteral("Fichiers du véhicule"));
        // A job without a vehicle gets a dash where the vehicle's name would be.
        QCOMPARE(KnownStockRead::placeLine(*loose), QStringLiteral("— · "));
    }

    // The tuned files beside a match, oldest first, less those whose digest the owner already holds.
    void reusableTunedFiles()
    {
        Shelf s;
        FileOwner owner(s.job());
        s.file(owner, FileKind::original, QStringLiteral("aaa"), QStringLiteral("stock.bin"));
        s.file(owner, FileKind::modified, QStringLiteral("t1"), QStringLiteral("held.bin"));
        FileOwner there(s.job());
        const auto match = s.file(there, FileKind::original, QStringLiteral("aaa"), QStringLiteral("their-stock.bin"));
        // The match has no tuned file beside it yet, and the stock read itself is not offered.
        QVERIFY(KnownStockRead::reusable(owner, *match).isEmpty());
        s.file(there, FileKind::modified, QStringLiteral("t2"), QStringLiteral("stage1.bin"));
        // Another name but the digest of held.bin, so it is left out: the comparison goes by
        // content, not by name.
        s.file(there, FileKind::modified, QStringLiteral("t1"), QStringLiteral("same-as-held.bin"));
        s.file(there, FileKind::other, QStringLiteral("t3"), QStringLiteral("log.csv"));
        // Dated at the origin itself, before stage1.bin, although it is added last; it must
        // therefore come first.
        s.file(there, FileKind::modified, QStringLiteral("t4"), QStringLiteral("stage2.bin"), start);
        QCOMPARE(names(KnownStockRead::reusable(owner, *match)),
            (QStringList{QStringLiteral("stage2.bin"), QStringLiteral("stage1.bin")}));
    }

    // In a store, the places found through the digests agree with those found by reading every file, for every job
    // and vehicle, before and after files change digest, come and go.
    void storeAgreesWithEveryFile()
    {
        // Declared before the context, so that the folder is deleted after the context is gone.
        QTemporaryDir folder;
        auto context = TestStore::open(folder.path());
        QVERIFY(context);
        Shelf s;
        const auto audi = s.vehicle(QStringLiteral("Audi"), QStringLiteral("Peeters"));
        const auto golf = s.vehicle(QStringLiteral("Golf"));
        // Two vehicles and three jobs for each of audi, golf and no vehicle: eleven owners, with
        // the vehicles at 0 and 1, the jobs of audi at 2 to 4 and those of golf at 5 to 7.
        QList<FileOwner> owners{FileOwner(audi), FileOwner(golf)};
        for (const auto& car : {audi, golf, std::shared_ptr<Vehicle>()}) {
            for (int i = 0; i < 3; ++i)
                owners << FileOwner(s.job(car));
        }
        // The records go in before any file exists. The files made below are never inserted by
        // hand; they reach the store through the owner they are appended to.
        for (const auto& record : s.kept)
            context->insert(record);
        // One letter per owner, starting again after nine: owners 9 and 10 both get "a". Each
        // digest is thus shared by several owners.
        const QString digests = QStringLiteral("aabacbbca");
        for (qsizetype i = 0; i < owners.size(); ++i) {
            const char letter = digests.at(i % digests.size()).toLatin1();
            s.file(owners[i], FileKind::original, digest(letter), QStringLiteral("stock-%1.bin").arg(i));
            // Owners with an even index get a second stock read of the same digest, the others a
            // tuned file that must not count.
            s.file(owners[i], i % 2 ? FileKind::modified : FileKind::original, digest(letter),
                QStringLiteral("more-%1.bin").arg(i));
        }
        // A stock read added earlier than the others, later in the store.
        s.file(owners[4], FileKind::original, digest('a'), QStringLiteral("old.bin"), start.addDays(-3));

        // The first owner on which the two disagree, with the places expected; empty when they all agree.
        const auto disagreement = [&] {
            const auto all = context->fetch<TuneFile>();
            for (const FileOwner& owner : owners) {
                const auto expected = KnownStockRead::matches(owner, all);
                const auto found = KnownStockRead::matches(owner, *context);
                // Whole lists are compared, so a different order is a disagreement as well as a
                // missing place.
                if (found != expected)
                    return names(found).join(u',') + QStringLiteral(" instead of ") + names(expected).join(u',');
            }
            return QString();
        };
        QCOMPARE(disagreement(), QString());
        // Two empty answers would agree too; this makes sure there is something to compare.
        QVERIFY(!KnownStockRead::matches(owners[0], *context).isEmpty());
        // Each owner added two files in turn, so index 2 is the stock read of owner 1, which goes
        // from "a" to "b". The lookup by digest has to follow the change before any save.
        s.all[2]->setSha256(digest('b'));
        s.all[7]->setSha256(digest('a'));
        QCOMPARE(disagreement(), QString());
        context->remove(s.all[4]);
        // The first job of golf. Its entry stays in owners, so the two lookups are compared for a
        // removed job as well.
        context->remove(owners[5].job());
        QCOMPARE(disagreement(), QString());
        QVERIFY(context->save());
        // The first context is let go before the same folder is opened again.
        context.reset();
        context = TestStore::open(folder.path());
        QVERIFY(context);
        // The old owners refer to records of the closed context; the comparison needs those read
        // back from the file.
        owners.clear();
        for (const auto& vehicle : context->fetch<Vehicle>())
            owners << FileOwner(vehicle);
        for (const auto& job : context->fetch<Job>())
            owners << FileOwner(job);
        QCOMPARE(disagreement(), QString());
    }
};

QTEST_GUILESS_MAIN(TestKnownStockRead)
#include "tst_KnownStockRead.moc"
