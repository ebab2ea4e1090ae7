/*
 * Checks that the texts of a stored TuneFile survive a trip through the store exactly, down to
 * letter case, UTF-8 bytes and the difference between null and empty. The tests build a file in
 * memory, save it through one ModelContext, let that context go, and examine the object that a
 * second context fetches from the same folder. The raw cells are often read with SQL as well, so
 * that an error in writing cannot be hidden by a matching error in reading. Later steps change a
 * single field and check that the others keep their values and that hasChanges() reports real
 * changes only.
 */
#include "TestStore.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Its letters are upper case so that the row with fileUuid.toLower() gives a folder that is a
// different text for the same uuid.
const QString fileUuid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");

// Builds an unsaved file with fixed values that later checks lean on: the size 10 is what makes
// setSize(11) a real change, and the digest of 64 letters a is the content digest that the upload
// tests start from.
std::shared_ptr<TuneFile> fileAt(const QString& name, const QString& path)
{
    auto file = std::make_shared<TuneFile>(FileKind::original, name, path, 10, QString(64, u'a'));
    // The uuid is set after the path was handed over, so a path inside the file's own folder has
    // to come through this call unchanged.
    file->setUuid(fileUuid);
    return file;
}

// Returns null when the save fails, the store does not reopen or no file is found, so callers must
// check the result first. The second context goes out through reopened because the caller still
// needs it for later saves and for its file path. Callers declare the directory before the
// context, which makes the context go first and the folder last.
std::shared_ptr<TuneFile> savedAndReopened(
    const std::shared_ptr<TuneFile>& file, const QTemporaryDir& dir, std::unique_ptr<ModelContext>& reopened)
{
    {
        // This context lives only in the inner block: it is destroyed before the same folder is
        // opened again, so the returned file has to come from the store and not from the objects
        // inserted here.
        auto context = TestStore::open(dir.path());
        context->insert(file);
        if (!context->save())
            return nullptr;
    }
    reopened = TestStore::open(dir.path());
    // value(0) gives a null pointer when the fetched list is empty, so a lost row ends in the
    // caller's QVERIFY and not in an out-of-range access.
    return reopened ? reopened->fetch<TuneFile>().value(0) : nullptr;
}

} // namespace

class tst_TuneFile : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a name with a path that is exactly, nearly or not at all the uuid, a slash
    // and the name. The near misses matter most, since a path rebuilt from uuid and name would
    // come back wrong for them.
    void storedPathComesBackAsStored_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("own folder") << QStringLiteral("EDC17 ori.bin") << fileUuid + QStringLiteral("/EDC17 ori.bin");
        QTest::newRow("own folder, other name")
            << QStringLiteral("EDC17 ori.bin") << fileUuid + QStringLiteral("/ori.bin");
        // Only the letter case differs from the name. A comparison that ignored case would take
        // the two as equal and could give back "EDC17 ori.bin" where "edc17 ori.bin" was stored.
        QTest::newRow("own folder, name in other case")
            << QStringLiteral("EDC17 ori.bin") << fileUuid + QStringLiteral("/edc17 ori.bin");
        QTest::newRow("folder in lower case")
            << QStringLiteral("a.bin") << fileUuid.toLower() + QStringLiteral("/a.bin");
        // The uuid and the name are both there, but behind another folder, so finding them at the
        // end of the path is not enough to call it the file's own folder.
        QTest::newRow("other folder") << QStringLiteral("a.bin")
                                      << QStringLiteral("depenses/") + fileUuid + QStringLiteral("/a.bin");
        QTest::newRow("no folder") << QStringLiteral("a.bin") << QStringLiteral("a.bin");
        QTest::newRow("name with a line break and accents")
            << QStringLiteral("Lecture\r\nd’origine é.bin") << fileUuid + QStringLiteral("/Lecture\r\nd’origine é.bin");
        // The path is the uuid and a closing slash with nothing after it; the slash must not get
        // lost.
        QTest::newRow("empty name") << QStringLiteral("") << fileUuid + u'/';
        // This row and the next differ only in empty against null, which the store has to keep
        // apart as empty text and NULL.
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
        // QString compares a null and an empty text as equal, so the QCOMPARE above would pass if
        // one had turned into the other. Only isNull() tells them apart.
        QCOMPARE(file->storedPath().isNull(), path.isNull());
        QCOMPARE(file->originalName(), name);
        // The expected cell is upper-case hex because SQLite's hex() writes it so, while toHex()
        // gives lower case: "a.bin" becomes 612E62696E. The word NULL cannot be mistaken for a
        // value, as N, U and L are no hex digits.
        const QString written
            = path.isNull() ? QStringLiteral("NULL") : QString::fromLatin1(path.toUtf8().toHex().toUpper());
        QCOMPARE(TestStore::sqlite(context->filePath(),
                     QStringLiteral("SELECT iif(storedPath IS NULL, 'NULL', hex(storedPath)) FROM TuneFile")),
            written);
    }

    // A file's name comes back exactly as it was given, whatever its length in UTF-8 bytes against what a record
    // holds in itself, null or empty, and so does the path made of it.
    void originalNameComesBackAsStored_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inOwnFolder");
        // One character of four bytes in UTF-8 but two units in a QString, so counts of units and
        // of bytes disagree for names that hold it.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("null") << QString() << false;
        QTest::newRow("empty") << QStringLiteral("") << false;
        QTest::newRow("short") << QStringLiteral("ori.bin") << false;
        // 23 bytes in UTF-8, and the next row has 24. The accented pair below meets the same two
        // lengths with 21 characters each: the curly apostrophe takes three bytes, and é takes two
        // where e takes one.
        QTest::newRow("at the limit") << QStringLiteral("EDC17C64_lecture_01.bin") << false;
        QTest::newRow("one over") << QStringLiteral("EDC17C64_lecture_012.bin") << false;
        QTest::newRow("accents at the limit") << QStringLiteral("lecture d’origine.bin") << false;
        QTest::newRow("accents one byte over") << QStringLiteral("lecture d’originé.bin") << false;
        QTest::newRow("emoji") << emoji + QStringLiteral(" stage 1.bin") << false;
        // 16 plain bytes, 4 for the emoji and 4 for the ending make 24 bytes, though the QString
        // counts only 22 units. A length check on units would put this name on the wrong side of
        // the limit.
        QTest::newRow("emoji across the limit")
            << QStringLiteral("stage1_version_2") + emoji + QStringLiteral(".bin") << false;
        QTest::newRow("long") << QString(255, u'x') << false;
        QTest::newRow("path made of it, short") << QStringLiteral("ori.bin") << true;
        QTest::newRow("path made of it, at the limit") << QStringLiteral("EDC17C64_lecture_01.bin") << true;
        QTest::newRow("path made of it, one over") << QStringLiteral("EDC17C64_lecture_012.bin") << true;
        QTest::newRow("path made of it, accents") << QStringLiteral("lecture d’origine.bin") << true;
        QTest::newRow("path made of it, accents over") << QStringLiteral("lecture d’origine é.bin") << true;
        QTest::newRow("path made of it, emoji") << emoji + QStringLiteral(".bin") << true;
        QTest::newRow("path made of it, empty") << QStringLiteral("") << true;
    }
    void originalNameComesBackAsStored()
    {
        QFETCH(QString, name);
        QFETCH(bool, inOwnFolder);
        // The path is never null here, even for a null name, which is why the query below guards
        // originalName alone against NULL.
        const QString path = inOwnFolder ? fileUuid + u'/' + name : QStringLiteral("dossier/ori.bin");
        const auto cell = [](const QString& text) {
            return text.isNull() ? QStringLiteral("NULL") : QString::fromLatin1(text.toUtf8().toHex().toUpper());
        };
        // hex(NULL) gives an empty text in SQLite, the same as for an empty name, so iif() has to
        // name the NULL case itself.
        const QString cells = QStringLiteral(
            "SELECT iif(originalName IS NULL, 'NULL', hex(originalName)) || '|' || hex(storedPath) FROM TuneFile");
        const QString written = cell(name) + u'|' + cell(path);
        QTemporaryDir dir;
        auto made = fileAt(name, path);
        QCOMPARE(made->originalName(), name);
        QCOMPARE(made->originalName().isNull(), name.isNull());
        std::unique_ptr<ModelContext> context;
        const auto file = savedAndReopened(made, dir, context);
        QVERIFY(file);
        QCOMPARE(TestStore::sqlite(context->filePath(), cells), written);
        QCOMPARE(file->originalName(), name);
        QCOMPARE(file->originalName().isNull(), name.isNull());
        QCOMPARE(file->storedPath(), path);
        // Setting the value a file already has must not mark it as changed, for the null and the
        // empty name too.
        file->setOriginalName(name);
        QVERIFY(!context->hasChanges());

        // A new name leaves the path as it was, and the file's next write keeps both.
        const QString renamed = name + QStringLiteral("_2");
        file->setOriginalName(renamed);
        QVERIFY(context->hasChanges());
        QCOMPARE(file->originalName(), renamed);
        QCOMPARE(file->storedPath(), path);
        QVERIFY(context->save());
        QCOMPARE(TestStore::sqlite(context->filePath(), cells), cell(renamed) + u'|' + cell(path));
    }

    // The kind, the note and the uploaded digest of a stored file come back exactly as they lie in the store, null
    // or empty, known text or not, and are written back so.
    void textsComeBackAsStored_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<QString>("uploaded");
        const QString digest(64, u'a');
        const QString other = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        QTest::newRow("uploaded as it is") << QStringLiteral("original") << QString() << digest << digest;
        QTest::newRow("never uploaded") << QStringLiteral("modified") << QString() << digest << QString();
        QTest::newRow("uploaded with other bytes") << QStringLiteral("photo") << QStringLiteral("") << digest << other;
        QTest::newRow("uploaded digest in upper case")
            << QStringLiteral("other") << QStringLiteral("à revoir\r\n") << digest << digest.toUpper();
        QTest::newRow("uploaded empty") << QStringLiteral("original") << QString() << digest << QStringLiteral("");
        // The content digest need not be 64 hex digits. A text of another form, equal in both
        // columns, must come back as text in both.
        QTest::newRow("content no digest, uploaded the same")
            << QStringLiteral("original") << QString() << QStringLiteral("sha inconnu")
            << QStringLiteral("sha inconnu");
        QTest::newRow("content empty, uploaded empty")
            << QStringLiteral("original") << QString() << QStringLiteral("") << QStringLiteral("");
        QTest::newRow("content empty, never uploaded")
            << QStringLiteral("original") << QString() << QStringLiteral("") << QString();
        QTest::newRow("no content digest, uploaded empty")
            << QStringLiteral("original") << QString() << QString() << QStringLiteral("");
        QTest::newRow("kind in upper case") << QStringLiteral("Original") << QString() << digest << digest;
        QTest::newRow("kind with a space") << QStringLiteral("photo ") << QString() << digest << digest;
        QTest::newRow("empty kind") << QStringLiteral("") << QString() << digest << digest;
        QTest::newRow("no kind") << QString() << QStringLiteral("note") << digest << other;
    }
    void textsComeBackAsStored()
    {
        QFETCH(QString, kind);
        QFETCH(QString, note);
        QFETCH(QString, sha256);
        QFETCH(QString, uploaded);
        const auto cell = [](const QString& text) {
            return text.isNull() ? QStringLiteral("NULL") : QString::fromLatin1(text.toUtf8().toHex().toUpper());
        };
        // Writes a text as a SQL expression through its bytes, so line breaks and accents need no
        // quoting: "photo " becomes CAST(X'70686F746F20' AS TEXT). An empty text gives CAST(X'' AS
        // TEXT), and a null gives the bare word NULL, which SQL reads as a real NULL.
        const auto literal = [&cell](const QString& text) {
            return text.isNull() ? cell(text) : QStringLiteral("CAST(X'%1' AS TEXT)").arg(cell(text));
        };
        // The four cells are joined by a bar, as the query's columns are expected back. The row
        // "never uploaded" starts with 6D6F646966696564|NULL| and ends in |NULL.
        const QString written = QStringList{cell(kind), cell(note), cell(sha256), cell(uploaded)}.join(u'|');
        const QString cells = QStringLiteral("SELECT iif(kindRaw IS NULL, 'NULL', hex(kindRaw)), iif(note IS NULL, "
                                             "'NULL', hex(note)), iif(sha256 IS NULL, 'NULL', hex(sha256)), "
                                             "iif(uploadedSha IS NULL, 'NULL', hex(uploadedSha)) FROM TuneFile");
        QTemporaryDir dir;
        auto made = fileAt(QStringLiteral("ori.bin"), fileUuid + QStringLiteral("/ori.bin"));
        made->setKindRaw(kind);
        made->setNote(note);
        made->setSha256(sha256);
        made->setUploadedSha(uploaded);
        QCOMPARE(made->kindRaw(), kind);
        QCOMPARE(made->note(), note);
        QCOMPARE(made->sha256(), sha256);
        QCOMPARE(made->uploadedSha(), uploaded);
        // Worked out from the folder, since the store is read and rewritten below while no context
        // is open to ask for its file path.
        const QString path = QDir(dir.path()).filePath(ModelContext::storeFileName);
        {
            // The block closes this context before the UPDATE below changes the row behind the
            // model's back; the context opened afterwards then has to load the changed cells.
            std::unique_ptr<ModelContext> context;
            QVERIFY(savedAndReopened(made, dir, context));
        }
        // The setters take a null and an empty text as the same value: the store holds each as given.
        QCOMPARE(TestStore::sqlite(path,
                     QStringLiteral("UPDATE TuneFile SET kindRaw = %1, note = %2, sha256 = %3, uploadedSha = %4")
                         .arg(literal(kind), literal(note), literal(sha256), literal(uploaded))),
            QString());
        QCOMPARE(TestStore::sqlite(path, cells), written);

        auto context = TestStore::open(dir.path());
        QVERIFY(context);
        const auto file = context->fetch<TuneFile>().value(0);
        QVERIFY(file);
        QCOMPARE(file->kindRaw(), kind);
        QCOMPARE(file->kindRaw().isNull(), kind.isNull());
        // The enum is checked apart from the raw text: kind() must agree with the conversion of
        // what was stored, while kindRaw() above keeps the stored spelling.
        QCOMPARE(file->kind(), fromRawText(kind, FileKind::other));
        QCOMPARE(file->note(), note);
        QCOMPARE(file->note().isNull(), note.isNull());
        QCOMPARE(file->sha256(), sha256);
        QCOMPARE(file->sha256().isNull(), sha256.isNull());
        QCOMPARE(file->uploadedSha(), uploaded);
        QCOMPARE(file->uploadedSha().isNull(), uploaded.isNull());
        // The size was 10, so this is a real change that makes save() write the file again. The
        // cells are then compared once more to show that a write caused by another field leaves
        // these texts alone.
        file->setSize(11);
        QVERIFY(context->save());
        QCOMPARE(TestStore::sqlite(path, cells), written);
    }

    // The uploaded digest names the bytes the server holds: new content leaves it as it was, whether it was the
    // content's digest or not, and only a real change of it is a change of the file.
    void uploadedDigestStaysWhenTheContentChanges_data()
    {
        QTest::addColumn<QString>("uploaded");
        QTest::newRow("the content's") << QString(64, u'a');
        QTest::newRow("an earlier content's") << QString(64, u'c');
        QTest::newRow("none") << QString();
    }
    void uploadedDigestStaysWhenTheContentChanges()
    {
        QFETCH(QString, uploaded);
        QTemporaryDir dir;
        std::unique_ptr<ModelContext> context;
        auto made = fileAt(QStringLiteral("ori.bin"), fileUuid + QStringLiteral("/ori.bin"));
        made->setUploadedSha(uploaded);
        const auto file = savedAndReopened(made, dir, context);
        QVERIFY(file);
        // The same value again is no change, also when it is null.
        file->setUploadedSha(uploaded);
        QVERIFY(!context->hasChanges());
        // In the first row the uploaded digest equals the old content digest, 64 letters a. It
        // must stay at a when the content moves to b, so it cannot simply follow the content.
        file->setSha256(QString(64, u'b'));
        QCOMPARE(file->uploadedSha(), uploaded);
        QCOMPARE(file->uploadedSha().isNull(), uploaded.isNull());
        // The lookup by digest follows the new content digest at once, before any save. In the
        // first row the file still has a as its uploaded digest, yet it must not be found under a:
        // the lookup goes by content alone.
        QCOMPARE(context->fileDigests().filesWith(DigestText(QString(64, u'b'))).value(0), file);
        QVERIFY(context->fileDigests().filesWith(DigestText(QString(64, u'a'))).isEmpty());
        QVERIFY(context->save());
        // Closes the store before it is opened again. The file from this context is not used after
        // this point.
        context.reset();

        auto reopened = TestStore::open(dir.path());
        QVERIFY(reopened);
        const auto again = reopened->fetch<TuneFile>().value(0);
        QCOMPARE(again->sha256(), QString(64, u'b'));
        QCOMPARE(again->uploadedSha(), uploaded);
        // A real change in all three rows, since the uploaded digest was a, c or null and becomes
        // b.
        again->setUploadedSha(again->sha256());
        QCOMPARE(again->uploadedSha(), QString(64, u'b'));
        QVERIFY(reopened->hasChanges());
    }

    // The path names where the bytes lie: a new uuid or name changes nothing there.
    void storedPathStaysWhenTheUuidOrTheNameChanges()
    {
        QTemporaryDir dir;
        const QString path = fileUuid + QStringLiteral("/ori.bin");
        std::unique_ptr<ModelContext> context;
        const auto file = savedAndReopened(fileAt(QStringLiteral("ori.bin"), path), dir, context);
        QVERIFY(file);
        // The path begins with the old uuid, so from here on it no longer matches the file's own,
        // and it has to be kept as a text in its own right.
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
        // Only an explicit call moves the path. Building it from the reloaded uuid also shows that
        // the new uuid was saved, because the expected text below spells it out.
        again->setStoredPath(again->uuid() + QStringLiteral("/renommé.bin"));
        QCOMPARE(again->storedPath(), QStringLiteral("11111111-2222-3333-4444-555555555555/renommé.bin"));
        QVERIFY(reopened->hasChanges());
    }
};

// Supplies a main() without a GUI application, so the tests need no display. The moc file is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_TuneFile)
#include "tst_TuneFile.moc"
