/*
 * Checks that paths built for the library stay strictly inside its "Files" folder, and that names
 * turned into path components are refused, cleaned, cut or numbered as expected. The path tests
 * work on a real temporary folder, since links and removals can only be judged on disk. Before a
 * test or data row, init() builds "Files" with one store file beside it; afterwards cleanup()
 * checks that this file survived and wipes the folder. The naming tests compare text, and some
 * feed the result back to the path functions, which must accept it.
 */
#include "platform/SafeName.h"
#include "platform/SafePath.h"
#include "platform/UuidText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBoundaryFinder>

namespace {

const QString uuid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");

// Creates the missing parent folders, then writes the whole file, which is closed on return. A
// failed QVERIFY here marks the running test as failed but leaves only this helper, so the caller
// goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestSafePath : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_files; // the library's "Files" folder
    QString m_outside; // a file beside "Files" that nothing may touch

private slots:
    // Runs before every data row as well as every plain test, so no row sees files or links left
    // by the one before.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_files = m_dir.filePath(QStringLiteral("Library/Files"));
        m_outside = m_dir.filePath(QStringLiteral("Library/Mervalon.store"));
        QVERIFY(QDir().mkpath(m_files));
        writeFile(m_outside, "store");
    }

    // The outside file is checked before the wipe, which would remove it too. The root folder is
    // then made again, because m_dir is created once and its path must still exist for the next
    // init().
    void cleanup()
    {
        QVERIFY2(QFile::exists(m_outside), "a file outside Files was removed");
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void identifiers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("canonical");
        QTest::newRow("upper") << uuid << true;
        QTest::newRow("lower") << uuid.toLower() << true;
        QTest::newRow("parent") << ".." << false;
        // The receipts live in a folder of this name inside "Files", so accepting it as an
        // identifier would let a stored file's folder be the receipts folder itself.
        QTest::newRow("receipts folder") << "depenses" << false;
        QTest::newRow("two components") << "a/b" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("braces") << "{" + uuid + "}" << false;
        QTest::newRow("uuid and more") << uuid + "/.." << false;
    }

    // The two folder functions must agree with isCanonicalUuid(): they give a path for exactly the
    // texts it accepts, and an empty optional otherwise.
    void identifiers()
    {
        QFETCH(QString, text);
        QFETCH(bool, canonical);
        QCOMPARE(SafePath::isCanonicalUuid(text), canonical);
        QCOMPARE(SafePath::fileFolder(m_files, text).has_value(), canonical);
        QCOMPARE(SafePath::receiptFolder(m_files, text).has_value(), canonical);
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "GolfGTD_EDC17C74_ori.bin" << true;
        QTest::newRow("accents and spaces") << "Facture été 2025.pdf" << true;
        // Only one or two dots mean a folder to the file system; three dots are an ordinary name.
        QTest::newRow("three dots") << "..." << true;
        QTest::newRow("hidden") << ".bashrc" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("parent path") << "../x" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("colon") << "a:b" << false;
        QTest::newRow("line feed") << "a\nb" << false;
        // Built from a QChar because a plain literal would end at the NUL and test the empty name
        // instead.
        QTest::newRow("nul") << QString(QChar(0)) + "x" << false;
    }

    // The same verdict is expected from the bare check and from both path builders. For
    // storedFile() the name is joined to the identifier first, so "a/b" arrives as three
    // components and the empty name as a trailing slash.
    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(SafePath::isSafeComponent(name), safe);
        QCOMPARE(SafePath::storedFile(m_files, uuid + "/" + name).has_value(), safe);
        QCOMPARE(SafePath::receiptFile(m_files, uuid, name).has_value(), safe);
    }

    void resolvedPaths()
    {
        QCOMPARE(SafePath::storedFile(m_files, uuid + "/a.bin"), QDir(m_files).filePath(uuid + "/a.bin"));
        QCOMPARE(SafePath::receiptFile(m_files, uuid, "r.pdf"), QDir(m_files).filePath("depenses/" + uuid + "/r.pdf"));
        QCOMPARE(SafePath::fileFolder(m_files, uuid), QDir(m_files).filePath(uuid));

        // Exactly two components are accepted, an identifier and a name. "depenses/" plus an
        // identifier has two, but the first is not an identifier; an identifier plus "/.." would
        // resolve to "Files" itself.
        for (const QString& hostile : QStringList{"", "a.bin", "/etc/passwd", "../Mervalon.store", uuid, uuid + "/",
                 uuid + "/a/b", uuid + "/..", "depenses/" + uuid, "../" + uuid + "/a.bin"})
            QVERIFY2(!SafePath::storedFile(m_files, hostile).has_value(), qPrintable(hostile));
    }

    void symbolicLinksCannotLeadOutside()
    {
        const QString elsewhere = m_dir.filePath(QStringLiteral("Elsewhere"));
        writeFile(QDir(elsewhere).filePath(QStringLiteral("a.bin")), "precious");
        const QString link = QDir(m_files).filePath(uuid);
        QVERIFY(QFile::link(elsewhere, link));

        // The text of this path is well formed, so only following the link on disk can show that
        // it leads to "Elsewhere".
        QVERIFY(!SafePath::storedFile(m_files, uuid + "/a.bin").has_value());
        QVERIFY(!SafePath::isStrictlyInside(m_files, QDir(link).filePath(QStringLiteral("a.bin"))));

        // A dangling link is judged by where it points: outside, it is refused; inside, it is a file to come.
        const QString away = QDir(m_files).filePath(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950F"));
        QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("Gone")), away));
        QVERIFY(!SafePath::storedFile(m_files, QFileInfo(away).fileName() + "/a.bin").has_value());
        const QString file = QDir(m_files).filePath(QStringLiteral("0F8FAD5B-D9CB-469F-A165-708677289510"));
        QVERIFY(QDir().mkpath(file));
        // The target is in "Library", beside "Files", and does not exist. Here the last component
        // is the link, where the case above had a linked folder.
        QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("Library/gone.bin")), QDir(file).filePath("a.bin")));
        QVERIFY(!SafePath::storedFile(m_files, QFileInfo(file).fileName() + "/a.bin").has_value());
        QVERIFY(!SafePath::isStrictlyInside(m_files, QDir(file).filePath("a.bin")));
        QVERIFY(QFile::link(QDir(m_files).filePath(QStringLiteral("later.bin")), QDir(file).filePath("b.bin")));
        // The path given back is that of the link, not of the target it was judged by.
        QCOMPARE(SafePath::storedFile(m_files, QFileInfo(file).fileName() + "/b.bin"), QDir(file).filePath("b.bin"));
        // Two links that point at each other never reach a target, so there is no place to judge
        // and the path is refused.
        QVERIFY(QFile::link(QDir(file).filePath("loop2"), QDir(file).filePath("loop1")));
        QVERIFY(QFile::link(QDir(file).filePath("loop1"), QDir(file).filePath("loop2")));
        QVERIFY(!SafePath::storedFile(m_files, QFileInfo(file).fileName() + "/loop1").has_value());

        // Removing the link removes the link only.
        QVERIFY(SafePath::remove(m_files, link));
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(QFile::exists(QDir(elsewhere).filePath(QStringLiteral("a.bin"))));
    }

    void removalOnlyInsideFiles()
    {
        const QString folder = QDir(m_files).filePath(uuid);
        // The file sits one level down, so removing the folder must also remove what is nested in
        // it.
        writeFile(QDir(folder).filePath(QStringLiteral("sub/a.bin")), "x");

        // "Files" itself may not be removed, nor its parent, however they are spelled: the
        // identifier's folder plus "/../.." is "Library". The path with "/../Mervalon.store"
        // begins with the text of "Files" yet lies outside, so comparing prefixes would not be
        // enough.
        QVERIFY(!SafePath::remove(m_files, m_files));
        QVERIFY(!SafePath::remove(m_files, m_files + QStringLiteral("/.")));
        QVERIFY(!SafePath::remove(m_files, m_files + QStringLiteral("/..")));
        QVERIFY(!SafePath::remove(m_files, folder + QStringLiteral("/../..")));
        QVERIFY(!SafePath::remove(m_files, m_outside));
        QVERIFY(!SafePath::remove(m_files, m_files + QStringLiteral("/../Mervalon.store")));
        QVERIFY(QFileInfo(m_files).isDir());

        QVERIFY(SafePath::remove(m_files, folder));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(SafePath::remove(m_files, folder)); // nothing left to remove
    }

    // Each forbidden character becomes one dash, so "?*" gives two. A name made only of one or two
    // dots has its dots replaced as well, while "../x" keeps them, since "..-x" no longer means a
    // parent folder. An empty name becomes a dash, because a component cannot be empty.
    void cleanNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("unchanged") << "F2025-0001 Garage Dupont.pdf"
                                   << "F2025-0001 Garage Dupont.pdf";
        QTest::newRow("separators") << "a/b\\c:d.pdf"
                                    << "a-b-c-d.pdf";
        QTest::newRow("windows") << "<a>\"b\"|c?*.pdf"
                                 << "-a--b--c--.pdf";
        QTest::newRow("controls") << "a\tb\nc\x7f.pdf"
                                  << "a-b-c-.pdf";
        QTest::newRow("parent") << "../x"
                                << "..-x";
        QTest::newRow("empty") << ""
                               << "-";
        QTest::newRow("dot") << "."
                             << "-";
        QTest::newRow("dot dot") << ".."
                                 << "--";
        // One letter under 126 accents is 253 bytes: it is cut between its code points, never dropped whole.
        const QString heavy = u'e' + QString(126, QChar(0x0301));
        // 74 accents give 1 + 74 × 2 = 149 bytes, and one more would make 151. With ".pdf" kept,
        // 72 accents give 1 + 144 + 4 = 149 again.
        QTest::newRow("letter under 126 accents") << heavy << u'e' + QString(74, QChar(0x0301));
        QTest::newRow("the same with an extension") << heavy + ".pdf" << u'e' + QString(72, QChar(0x0301)) + ".pdf";
        // After the dots, the heavy letter is left out whole and only the dots remain. They must
        // be replaced after the cut, or the result would name a folder.
        QTest::newRow("two dots before it") << ".." + heavy << "--";
        QTest::newRow("one dot before it") << "." + heavy << "-";
    }

    void cleanNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, cleaned);
        QCOMPARE(SafeName::clean(name), cleaned);
        QVERIFY(SafePath::isSafeComponent(SafeName::clean(name)));
    }

    void longNamesAreCutBetweenCharacters()
    {
        // "é" is two bytes and the flag eight: a cut must never split either.
        const QString name = QString(40, QChar(0x00E9)) + QStringLiteral("🇧🇪").repeated(20) + QStringLiteral(".pdf");
        // The whole name takes 80 + 160 + 4 = 244 bytes. Eight flags fit, for 80 + 64 + 4 = 148
        // bytes; a ninth would make 156.
        const QString cleaned = SafeName::clean(name);
        QVERIFY(cleaned.toUtf8().size() <= SafeName::maxBytes);
        QVERIFY(cleaned.endsWith(QStringLiteral(".pdf")));
        QVERIFY(name.startsWith(cleaned.chopped(4)));
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
        // What precedes ".pdf" is a prefix of the original, so its length is also the position of
        // the cut there.
        finder.setPosition(cleaned.size() - 4);
        QVERIFY(finder.isAtBoundary());
        // The widest character here takes eight bytes, so at most seven can be left unused.
        QVERIFY(cleaned.toUtf8().size() > SafeName::maxBytes - 8); // cut near the limit, not far below it

        // An extension of forty letters is not worth keeping at the stem's expense: the name is
        // cut as plain text. It is all ASCII, so bytes and characters count the same.
        const QString longExtension = QString(200, QLatin1Char('a')) + QStringLiteral(".") + QString(40, 'b');
        QCOMPARE(SafeName::clean(longExtension), longExtension.left(SafeName::maxBytes));
    }

    // Any name that becomes a path component fits the 255 bytes a file system takes, cut at a whole character and
    // keeping a short extension; the paths of stored files and receipts use that name.
    void componentsFitAFileSystem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension"); // kept at the end; empty: no extension kept
        QTest::addColumn<bool>("unchanged");
        const QString han(100, QChar(0x4E2D));
        QTest::newRow("304 bytes of ideographs") << han + ".bin"
                                                 << ".bin" << false;
        // The limit is inclusive: 251 + 4 = 255 bytes pass unchanged, and the next row has one
        // byte more.
        QTest::newRow("255 bytes") << QString(251, 'a') + ".bin"
                                   << ".bin" << true;
        QTest::newRow("256 bytes") << QString(252, 'a') + ".bin"
                                   << ".bin" << false;
        // 40 flags take 320 bytes. Beside ".jpeg" there is room for 250, so 31 whole flags stay,
        // for 248 + 5 = 253 bytes.
        QTest::newRow("flags") << QStringLiteral("🇧🇪").repeated(40) + ".jpeg"
                               << ".jpeg" << false;
        QTest::newRow("accents on one letter") << "e" + QString(200, QChar(0x0301)) + ".pdf"
                                               << ".pdf" << false;
        QTest::newRow("an extension too long to keep") << QString(250, 'a') + "." + QString(40, 'b') << "" << false;
        QTest::newRow("short") << QStringLiteral("lecture d’origine.bin") << ".bin" << true;
    }

    void componentsFitAFileSystem()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(bool, unchanged);
        const QString fitted = SafeName::fit(name);
        QVERIFY(fitted.toUtf8().size() <= SafeName::componentBytes);
        QCOMPARE(fitted == name, unchanged);
        // Fitting twice changes nothing, so a name already fitted still leads to the same path
        // when a path function fits it again.
        QCOMPARE(SafeName::fit(fitted), fitted);
        QVERIFY(fitted.endsWith(extension));
        const QString stem = fitted.chopped(extension.size());
        QVERIFY(name.startsWith(stem));
        // A letter whose accents alone exceed the limit must still leave something before the
        // extension.
        QVERIFY(!stem.isEmpty());
        // Never inside a code point, and cut near the limit, not far below it.
        QVERIFY(!stem.at(stem.size() - 1).isHighSurrogate());
        QVERIFY(fitted.toUtf8().size() > SafeName::componentBytes - 8 || unchanged);

        const QString uuid = QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
        const QString files = m_files;
        // The path functions receive the full name and fit it themselves, so a caller holding the
        // original name reaches the same file.
        QCOMPARE(SafePath::storedFile(files, uuid + u'/' + name), files + u'/' + uuid + u'/' + fitted);
        QCOMPARE(SafePath::receiptFile(files, uuid, name), files + QStringLiteral("/depenses/") + uuid + u'/' + fitted);
    }

    // unique() records what it gives in the set, so the calls build on one another and their order
    // matters. "FACTURE.pdf" clashes whatever its case and gets 3, as 2 is taken. A name that
    // already ends in "(2)" gets a further number rather than a raised one, and a name without an
    // extension gets it at the end.
    void clashesAreNumbered()
    {
        QSet<QString> taken;
        QCOMPARE(SafeName::unique(QStringLiteral("Facture.pdf"), taken), QStringLiteral("Facture.pdf"));
        QCOMPARE(SafeName::unique(QStringLiteral("Facture.pdf"), taken), QStringLiteral("Facture (2).pdf"));
        QCOMPARE(SafeName::unique(QStringLiteral("FACTURE.pdf"), taken), QStringLiteral("FACTURE (3).pdf"));
        QCOMPARE(SafeName::unique(QStringLiteral("Facture (2).pdf"), taken), QStringLiteral("Facture (2) (2).pdf"));
        QCOMPARE(SafeName::unique(QStringLiteral("Achats"), taken), QStringLiteral("Achats"));
        QCOMPARE(SafeName::unique(QStringLiteral("Achats"), taken), QStringLiteral("Achats (2)"));
    }

    // Composed and decomposed accents clash as case does: a file system that normalises names would make one file of
    // them. The names keep the form they were given; without the accents a name is another name.
    void normalisationFormsClash()
    {
        QSet<QString> taken;
        const QString composed = QStringLiteral("2026-03-03 \u00C9T\u00C9 R.pdf");
        // Differs from the first name in case as well as in form, so both differences must be
        // ignored together for the clash to be seen.
        const QString decomposed = QStringLiteral("2026-03-03 E\u0301te\u0301 R.pdf");
        QCOMPARE(SafeName::unique(composed, taken), composed);
        QCOMPARE(SafeName::unique(decomposed, taken), QStringLiteral("2026-03-03 E\u0301te\u0301 R (2).pdf"));
        QCOMPARE(SafeName::unique(QStringLiteral("2026-03-03 \u00E9t\u00E9 R.pdf"), taken),
            QStringLiteral("2026-03-03 \u00E9t\u00E9 R (3).pdf"));
        QCOMPARE(
            SafeName::unique(QStringLiteral("2026-03-03 ETE R.pdf"), taken), QStringLiteral("2026-03-03 ETE R.pdf"));
    }
};

QTEST_GUILESS_MAIN(TestSafePath)
#include "tst_SafePath.moc"
