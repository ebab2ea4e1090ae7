#include "TestStore.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString fileUuid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");

std::shared_ptr<TuneFile> fileAt(const QString& name, const QString& path)
{
    auto file = std::make_shared<TuneFile>(FileKind::original, name, path, 10, QString(64, u'a'));
    file->setUuid(fileUuid);
    return file;
}

std::shared_ptr<TuneFile> savedAndReopened(
    const std::shared_ptr<TuneFile>& file, const QTemporaryDir& dir, std::unique_ptr<ModelContext>& reopened)
{
    {
        auto context = TestStore::open(dir.path());
        context->insert(file);
        if (!context->save())
            return nullptr;
    }
    reopened = TestStore::open(dir.path());
    return reopened ? reopened->fetch<TuneFile>().value(0) : nullptr;
}

} // namespace

class tst_TuneFile : public QObject {
    Q_OBJECT

private slots:
    void storedPathComesBackAsStored_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("own folder") << QStringLiteral("EDC17 ori.bin") << fileUuid + QStringLiteral("/EDC17 ori.bin");
        QTest::newRow("own folder, other name")
            << QStringLiteral("EDC17 ori.bin") << fileUuid + QStringLiteral("/ori.bin");
        QTest::newRow("own folder, name in other case")
            << QStringLiteral("EDC17 ori.bin") << fileUuid + QStringLiteral("/edc17 ori.bin");
        QTest::newRow("folder in lower case")
            << QStringLiteral("a.bin") << fileUuid.toLower() + QStringLiteral("/a.bin");
        QTest::newRow("other folder") << QStringLiteral("a.bin")
                                      << QStringLiteral("depenses/") + fileUuid + QStringLiteral("/a.bin");
        QTest::newRow("no folder") << QStringLiteral("a.bin") << QStringLiteral("a.bin");
        QTest::newRow("name with a line break and accents")
            << QStringLiteral("Lecture\r\nd’origine é.bin") << fileUuid + QStringLiteral("/Lecture\r\nd’origine é.bin");
        QTest::newRow("empty name") << QStringLiteral("") << fileUuid + u'/';
        QTest::newRow("empty path") << QStringLiteral("a.bin") << QStringLiteral("");
        QTest::newRow("no path") << QStringLiteral("a.bin") << QString();
    }
    void storedPathComesBackAsStored()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QTemporaryDir dir;
        auto made = fileAt(name, path);
        QCOMPARE(made->storedPath(), path);
        std::unique_ptr<ModelContext> context;
        const auto file = savedAndReopened(made, dir, context);
        QVERIFY(file);
        QCOMPARE(file->storedPath(), path);
        QCOMPARE(file->storedPath().isNull(), path.isNull());
        QCOMPARE(file->originalName(), name);
        const QString written
            = path.isNull() ? QStringLiteral("NULL") : QString::fromLatin1(path.toUtf8().toHex().toUpper());
        QCOMPARE(TestStore::sqlite(context->filePath(),
                     QStringLiteral("SELECT iif(storedPath IS NULL, 'NULL', hex(storedPath)) FROM TuneFile")),
            written);
    }

    // The path names where the bytes lie: a new uuid or name changes nothing there.
    void storedPathStaysWhenTheUuidOrTheNameChanges()
    {
        QTemporaryDir dir;
        const QString path = fileUuid + QStringLiteral("/ori.bin");
        std::unique_ptr<ModelContext> context;
        const auto file = savedAndReopened(fileAt(QStringLiteral("ori.bin"), path), dir, context);
        QVERIFY(file);
        file->setUuid(QStringLiteral("11111111-2222-3333-4444-555555555555"));
        QCOMPARE(file->storedPath(), path);
        file->setOriginalName(QStringLiteral("renommé.bin"));
        QCOMPARE(file->storedPath(), path);
        QVERIFY(context->save());
        context.reset();

        auto reopened = TestStore::open(dir.path());
        QVERIFY(reopened);
        const auto again = reopened->fetch<TuneFile>().value(0);
        QCOMPARE(again->storedPath(), path);
        QCOMPARE(again->originalName(), QStringLiteral("renommé.bin"));
        again->setStoredPath(again->uuid() + QStringLiteral("/renommé.bin"));
        QCOMPARE(again->storedPath(), QStringLiteral("11111111-2222-3333-4444-555555555555/renommé.bin"));
        QVERIFY(reopened->hasChanges());
    }
};

QTEST_GUILESS_MAIN(tst_TuneFile)
#include "tst_TuneFile.moc"
