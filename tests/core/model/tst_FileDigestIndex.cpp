#include "TestStore.h"
#include "model/FileDigestIndex.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"

#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Two digests that share their first eight bytes and differ after them.
const QString first = QStringLiteral("0123456789abcdef") + QString(48, u'1');
const QString twin = QStringLiteral("0123456789abcdef") + QString(48, u'2');
const QString other = QString(64, u'f');

QStringList namesWith(const ModelContext& context, const QString& digest)
{
    QStringList names;
    for (const auto& file : context.fileDigests().filesWith(DigestText(digest)))
        names << file->originalName();
    names.sort();
    return names;
}

std::shared_ptr<TuneFile> fileOn(const std::shared_ptr<Job>& job, const QString& name, const QString& digest)
{
    auto file = std::make_shared<TuneFile>(FileKind::original, name, QStringLiteral("X/") + name, 10, digest);
    job->appendFile(file);
    return file;
}

} // namespace

class TestFileDigestIndex : public QObject {
    Q_OBJECT

private slots:
    // The index follows inserted files, digest changes and deletions, tells apart digests that begin alike, and is
    // made again from the store when it opens.
    void followsTheFiles()
    {
        QTemporaryDir folder;
        auto context = TestStore::open(folder.path());
        QVERIFY(context);
        auto job = std::make_shared<Job>();
        context->insert(job);
        auto a = fileOn(job, QStringLiteral("a"), first);
        auto b = fileOn(job, QStringLiteral("b"), twin);
        auto c = fileOn(job, QStringLiteral("c"), first);
        auto odd = fileOn(job, QStringLiteral("odd"), QStringLiteral("not a digest"));
        QCOMPARE(namesWith(*context, first), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
        QCOMPARE(namesWith(*context, twin), QStringList{QStringLiteral("b")});
        QCOMPARE(namesWith(*context, QStringLiteral("not a digest")), QStringList{QStringLiteral("odd")});
        QVERIFY(namesWith(*context, other).isEmpty());

        c->setSha256(other);
        QCOMPARE(namesWith(*context, first), QStringList{QStringLiteral("a")});
        QCOMPARE(namesWith(*context, other), QStringList{QStringLiteral("c")});
        b->setSha256(first);
        QCOMPARE(namesWith(*context, first), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(namesWith(*context, twin).isEmpty());

        context->remove(a);
        QCOMPARE(namesWith(*context, first), QStringList{QStringLiteral("b")});
        // A file that left the context changes nothing in it.
        a->setSha256(other);
        QCOMPARE(namesWith(*context, other), QStringList{QStringLiteral("c")});
        QCOMPARE(context->fileDigests().size(), 3);

        // Deleting the job takes its files out of the index with it.
        QVERIFY(context->save());
        context.reset();
        context = TestStore::open(folder.path());
        QVERIFY(context);
        QCOMPARE(namesWith(*context, first), QStringList{QStringLiteral("b")});
        QCOMPARE(namesWith(*context, other), QStringList{QStringLiteral("c")});
        QCOMPARE(namesWith(*context, QStringLiteral("not a digest")), QStringList{QStringLiteral("odd")});
        context->remove(context->fetch<Job>().first());
        QCOMPARE(context->fileDigests().size(), 0);
        QVERIFY(namesWith(*context, first).isEmpty());
    }

    // The index of an opened store is made by a worker thread; files changed, deleted and added at once after the
    // opening, while it may still be at work, are indexed as they are afterwards, each once.
    void changesRightAfterOpening()
    {
        QTemporaryDir folder;
        constexpr int count = 6000;
        {
            auto context = TestStore::open(folder.path());
            QVERIFY(context);
            auto job = std::make_shared<Job>();
            context->insert(job);
            for (int i = 0; i < count; ++i)
                fileOn(job, QStringLiteral("f%1").arg(i), i % 2 ? first : twin);
            QVERIFY(context->save());
        }
        auto context = TestStore::open(folder.path());
        QVERIFY(context);
        const auto files = context->fetch<TuneFile>();
        QCOMPARE(files.size(), count);
        files.at(count - 1)->setSha256(other);
        context->remove(files.at(count - 2));
        fileOn(context->fetch<Job>().first(), QStringLiteral("new"), other);

        QCOMPARE(context->fileDigests().size(), count);
        QCOMPARE(
            namesWith(*context, other), (QStringList{QStringLiteral("f%1").arg(count - 1), QStringLiteral("new")}));
        QCOMPARE(namesWith(*context, first).size(), count / 2 - 1);
        QCOMPARE(namesWith(*context, twin).size(), count / 2 - 1);
    }

    // Hundreds of files, through the table's growth, removals and digest changes in any place of a run of files
    // placed alike: each digest finds exactly its files, whatever the others did around it.
    void findsEachFileThroughRemovalsAndChanges_data()
    {
        QTest::addColumn<QString>("start"); // what every text begins with
        QTest::addColumn<bool>("digests"); // the texts are digests, filled up with zeros
        QTest::newRow("digests that begin alike") << QStringLiteral("0123456789abcdef") << true;
        QTest::newRow("digests that differ from the start") << QString() << true;
        QTest::newRow("texts that are no digest") << QStringLiteral("fichier ") << false;
    }
    void findsEachFileThroughRemovalsAndChanges()
    {
        QFETCH(QString, start);
        QFETCH(bool, digests);
        const auto digestOf = [&](int n) {
            const QString text
                = start + QString::number(quint64(n) * 0x9E3779B97F4A7C15ULL % 0xFFFFFFFFFFFFULL + 1, 16);
            return digests ? text.leftJustified(64, u'0') : text;
        };
        constexpr int count = 400;
        FileDigestIndex index;
        std::vector<std::shared_ptr<TuneFile>> files;
        QMap<QString, QStringList> expected; // the names of the files of each digest
        const auto add = [&](const QString& name, const QString& digest) {
            files.push_back(std::make_shared<TuneFile>(FileKind::original, name, name, 1, digest));
            index.add(*files.back());
            expected[digest].append(name);
        };
        for (int i = 0; i < count; ++i)
            add(QStringLiteral("f%1").arg(i), digestOf(i % 150));
        for (int i = 0; i < count; i += 3) {
            index.remove(*files[size_t(i)]);
            expected[files[size_t(i)]->sha256()].removeOne(files[size_t(i)]->originalName());
        }
        for (int i = 1; i < count; i += 5) {
            const QString to = digestOf(1000 + i % 7);
            index.move(*files[size_t(i)], DigestText(to));
            expected[files[size_t(i)]->sha256()].removeOne(files[size_t(i)]->originalName());
            files[size_t(i)]->setSha256(to);
            expected[to].append(files[size_t(i)]->originalName());
        }
        add(QStringLiteral("last"), digestOf(3));

        qsizetype total = 0;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            QStringList found;
            for (const auto& file : index.filesWith(DigestText(it.key())))
                found.append(file->originalName());
            found.sort();
            it->sort();
            QCOMPARE(found, *it);
            total += it->size();
        }
        QCOMPARE(index.size(), total);
        QVERIFY(index.filesWith(DigestText(digestOf(5000))).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFileDigestIndex)
#include "tst_FileDigestIndex.moc"
