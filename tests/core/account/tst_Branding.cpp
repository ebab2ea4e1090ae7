/*
 * Exercises Branding, which holds an account's accent, background mood, logo, logo digest and
 * company name, keeps a copy of the look in a library folder and exchanges it with the server. The
 * state travels three ways: from the setters through saveLocal() and back through loadLocal(),
 * from the server through apply() into memory and cache, and from memory through save() to the
 * server and then the cache. The digest links them, deciding whether a logo is downloaded and
 * whether its file stays. setFolder() has to come before any file is read or written, and a folder
 * change during a server call keeps that call from writing into the new folder.
 */
#include "AccountFixture.h"
#include "Await.h"

#include "account/Branding.h"
#include "library/FileStore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using Text = std::optional<QString>;
using Bytes = std::optional<QByteArray>;

namespace {

// Encodes a picture of one colour, 4 by 3 pixels unless told otherwise. The bytes serve as file
// contents and as server logo, and the pictures decoded from them are compared pixel by pixel,
// which works because PNG loses nothing.
QByteArray png(const QColor& colour, int width = 4, int height = 3)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The two differ in colour, so they also differ in bytes and digest; the tests rely on this to
// tell the logo shown before from the one arriving.
const QByteArray oldLogo = png(Qt::red);
const QByteArray newLogo = png(Qt::blue);

// An account on the fake server and its library folder, where the branding keeps its cache.
struct Library {
    AccountFixture f;
    // Deleted with its contents when the struct goes, so a test leaves no cache behind for the
    // next one.
    QTemporaryDir root;
    qint64 accountId = 0;
    QString token;
    QString folder;
    Branding branding;

    // The order matters: signedInAccount() fills in the account id, the folder path is derived
    // from that id, and the branding gets the folder once it exists. Nothing is loaded, so the
    // branding starts with its defaults.
    Library()
    {
        token = f.signedInAccount(&accountId);
        folder = FileStore::libraryFolder(root.path(), LibraryID::account(accountId));
        QDir().mkpath(folder);
        branding.setFolder(folder);
    }

    FakeServer::Account& account() { return *f.server.account(accountId); }

    QString path(const QString& name) const { return QDir(folder).filePath(name); }
    // The local library's folder beside the account's, made.
    QString localFolder() const
    {
        const QString local = FileStore::libraryFolder(root.path(), LibraryID::local());
        QDir().mkpath(local);
        return local;
    }
    bool exists(const QString& name) const { return QFileInfo::exists(path(name)); }
    // A missing file reads as empty bytes, the same as an empty file; exists() tells the two
    // apart.
    QByteArray read(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // QVERIFY returns from this helper alone, so when the file cannot be opened the failure is
    // recorded but the calling test runs on.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A branding that already shows the old logo, in memory and in the cache.
    void cacheOldLogo()
    {
        branding.setAccentHex(QStringLiteral("#0A84FF"));
        branding.setBackground(BackgroundMood::bordeaux);
        branding.setLogo(QImage::fromData(oldLogo));
        // Set before saveLocal(), which writes the digest held at that moment into the JSON while
        // the bytes passed to it go to the logo file.
        branding.setLogoSha(Branding::digest(oldLogo));
        branding.saveLocal(oldLogo);
    }

    // The branding as a fresh object reads it back from the cache.
    Branding::Snapshot reloaded() const
    {
        // A second object knows nothing of what was set in the first, so what it shows can come
        // from the files alone.
        Branding fresh;
        fresh.setFolder(folder);
        fresh.loadLocal();
        return fresh.snapshot();
    }

    // Counts the requests that reached the server, whatever it answered, so a refused download
    // counts as well.
    int logoDownloads() const { return int(f.server.requests("GET", QStringLiteral("/api/app/branding/logo")).size()); }
};

} // namespace

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the slot named
// like it. The tests build their own objects, so none depends on another having run.
class TestBranding : public QObject {
    Q_OBJECT

private slots:
    // Pins the order, labels, raw texts and colours of the moods. The raw text is what the cache
    // and the server carry, and it is matched exactly: a capital or a leading space gives no mood.
    void moods()
    {
        QCOMPARE(allCases<BackgroundMood>(),
            (std::array{BackgroundMood::noir, BackgroundMood::anthracite, BackgroundMood::nuit, BackgroundMood::foret,
                BackgroundMood::bordeaux}));
        QCOMPARE(backgroundMoodLabel(BackgroundMood::nuit), QStringLiteral("Bleu nuit"));
        QCOMPARE(backgroundMoodLabel(BackgroundMood::foret), QStringLiteral("Vert forêt"));
        QCOMPARE(rawText(BackgroundMood::foret), QStringLiteral("foret"));
        QVERIFY(!fromRawText<BackgroundMood>(u"Nuit"));
        QVERIFY(!fromRawText<BackgroundMood>(u" nuit"));
        QCOMPARE(backgroundMoodPalette(BackgroundMood::bordeaux),
            (MoodPalette{QColor(20, 9, 12), QColor(34, 18, 22), QColor(47, 27, 32)}));
    }

    void fieldsNotifyOnlyRealChanges()
    {
        Branding branding;
        QSignalSpy accent(&branding, &Branding::accentHexChanged);
        QSignalSpy mood(&branding, &Branding::backgroundChanged);
        QSignalSpy logo(&branding, &Branding::logoChanged);
        QSignalSpy logoSha(&branding, &Branding::logoShaChanged);
        QSignalSpy company(&branding, &Branding::companyNameChanged);

        // These are the values a new object already has, so setting them again must send no
        // signal.
        branding.setAccentHex(std::nullopt);
        branding.setBackground(BackgroundMood::noir);
        branding.setLogo(QImage());
        branding.setLogoSha(std::nullopt);
        branding.setCompanyName(std::nullopt);
        QCOMPARE(accent.count() + mood.count() + logo.count() + logoSha.count() + company.count(), 0);

        branding.setAccentHex(QStringLiteral("#0A84FF"));
        branding.setAccentHex(QStringLiteral("#0A84FF"));
        branding.setLogo(QImage::fromData(oldLogo));
        branding.setLogo(QImage::fromData(oldLogo)); // another image object with the same pixels
        branding.setCompanyName(QStringLiteral("Garage Durand"));
        QCOMPARE(accent.count(), 1);
        QCOMPARE(logo.count(), 1);
        QCOMPARE(company.count(), 1);

        const Branding::Snapshot before = branding.snapshot();
        QCOMPARE(before.accentHex, Text(QStringLiteral("#0A84FF")));
        QCOMPARE(before.logo, QImage::fromData(oldLogo));

        // Reset notifies the fields that change, and only those.
        branding.reset();
        // Accent, logo and company were set once and are cleared now, which makes 2 signals each.
        // Mood and digest still had their defaults, so they stay at 0.
        QCOMPARE(accent.count(), 2);
        QCOMPARE(mood.count(), 0);
        QCOMPARE(logo.count(), 2);
        QCOMPARE(logoSha.count(), 0);
        QCOMPARE(company.count(), 2);
        QCOMPARE(branding.snapshot(), Branding::Snapshot());
        QVERIFY(!branding.companyName());
    }

    // reset() clears memory alone. JSON and logo file stay byte for byte, so the look can still be
    // loaded again.
    void resetTouchesNoFile()
    {
        Library l;
        l.cacheOldLogo();
        const QByteArray cache = l.read(Branding::cacheFileName);
        l.branding.reset();
        QCOMPARE(l.read(Branding::cacheFileName), cache);
        QCOMPARE(l.read(Branding::logoFileName), oldLogo);
    }

    // The ink follows the relative luminance of the accent: black on light, white on dark. For
    // #808080 a channel is 128 / 255 = 0.502, linearised to 0.2159, hence white. #888888 gives
    // about 0.2462 and #898989 about 0.2502, so the switch lies between these two neighbours.
    void accentInk_data()
    {
        QTest::addColumn<Text>("accentHex");
        QTest::addColumn<QColor>("ink");
        const QColor black(Qt::black), white(Qt::white);
        QTest::newRow("no accent") << Text() << white;
        QTest::newRow("product orange chosen, 0.2552") << Text(QStringLiteral("#EE5A0E")) << black;
        QTest::newRow("mid grey, 0.2159") << Text(QStringLiteral("#808080")) << white;
        QTest::newRow("just above the switch") << Text(QStringLiteral("#898989")) << black;
        QTest::newRow("just below the switch") << Text(QStringLiteral("#888888")) << white;
        QTest::newRow("white") << Text(QStringLiteral("#FFFFFF")) << black;
        QTest::newRow("black") << Text(QStringLiteral("#000000")) << white;
        QTest::newRow("unreadable reads as black") << Text(QStringLiteral("#FFF FFF")) << white;
    }

    void accentInk()
    {
        QFETCH(Text, accentHex);
        QFETCH(QColor, ink);
        Branding branding;
        branding.setAccentHex(accentHex);
        QCOMPARE(branding.accentInk(), ink);
    }

    // ---- The cache

    void cacheRoundTrip()
    {
        Library l;
        l.branding.setAccentHex(QStringLiteral("#112233"));
        l.branding.setBackground(BackgroundMood::foret);
        l.branding.setLogo(QImage::fromData(newLogo));
        l.branding.setLogoSha(Branding::digest(newLogo));
        l.branding.setCompanyName(QStringLiteral("Garage Durand"));
        l.branding.saveLocal(newLogo);

        const QByteArray json = l.read(Branding::cacheFileName);
        // The JSON is written compactly, and none of the values stored here contains a space or a
        // line break itself.
        QVERIFY2(!json.contains(' ') && !json.contains('\n'), json.constData());
        // The company name was set above but is missing here: the cache holds accent, mood and
        // digest.
        QCOMPARE(QJsonDocument::fromJson(json).object(),
            QJsonObject({{"accentHex", "#112233"}, {"background", "foret"}, {"logoSha", Branding::digest(newLogo)}}));
        QCOMPARE(l.read(Branding::logoFileName), newLogo);
        // Equal although the company name is set on one side and unset on the other, so comparing
        // snapshots says nothing about that name.
        QCOMPARE(l.reloaded(), l.branding.snapshot());

        // Without accent and logo the cache holds the mood alone, and "logo.png" goes.
        l.branding.reset();
        // reset() has dropped the digest too, and this is why saving without bytes deletes the
        // logo file. With a digest still known the file would stay.
        l.branding.saveLocal(std::nullopt);
        QCOMPARE(l.read(Branding::cacheFileName), QByteArray("{\"background\":\"noir\"}"));
        QVERIFY(!l.exists(Branding::logoFileName));
    }

    // Each library's folder keeps its own look; a branding told no folder reads and writes none.
    void eachLibraryKeepsItsOwnCopy()
    {
        Library l;
        l.cacheOldLogo();
        const QString local = l.localFolder();
        // Switching libraries takes three steps: clear the memory, set the folder, load. Without
        // the reset the bordeaux look would remain, because loadLocal() changes nothing when the
        // folder holds no cache.
        l.branding.reset();
        l.branding.setFolder(local);
        l.branding.loadLocal();
        QCOMPARE(l.branding.snapshot(), Branding::Snapshot());
        l.branding.setBackground(BackgroundMood::foret);
        l.branding.saveLocal(std::nullopt);

        Branding account;
        account.setFolder(l.folder);
        account.loadLocal();
        QCOMPARE(account.background(), BackgroundMood::bordeaux);
        QCOMPARE(account.logo(), QImage::fromData(oldLogo));
        Branding localBranding;
        localBranding.setFolder(local);
        localBranding.loadLocal();
        QCOMPARE(localBranding.background(), BackgroundMood::foret);
        QVERIFY(localBranding.logo().isNull());

        // With no folder set, loadLocal() finds nothing to read and the mood set in memory
        // survives it.
        Branding none;
        none.setBackground(BackgroundMood::nuit);
        none.saveLocal(oldLogo);
        none.loadLocal();
        QCOMPARE(none.background(), BackgroundMood::nuit);
        QVERIFY(!QFileInfo::exists(Branding::cacheFileName)); // not beside the working folder either
        // The mood was saved here with neither logo bytes nor a digest, so the JSON is the one
        // file in the folder.
        QCOMPARE(QDir(local).entryList(QDir::Files), QStringList{Branding::cacheFileName});
    }

    // A change of colour saves without logo bytes. As long as the branding holds a digest, the
    // logo file counts as current and is left alone, unlike after the reset() in cacheRoundTrip().
    void saveLocalKeepsTheLogoFileWhileADigestIsKnown()
    {
        Library l;
        l.cacheOldLogo();
        l.branding.setAccentHex(QStringLiteral("#123456"));
        l.branding.saveLocal(std::nullopt);
        QCOMPARE(l.read(Branding::logoFileName), oldLogo);
        QCOMPARE(l.reloaded().accentHex, Text(QStringLiteral("#123456")));
    }

    // The JSON cannot be written over a directory, so that step fails. The logo must be written
    // all the same, which shows that one failed write does not end the save.
    void saveLocalGoesOnAfterAFailedWrite()
    {
        Library l;
        QVERIFY(QDir().mkpath(l.path(Branding::cacheFileName))); // a folder where the file should be
        l.branding.setLogoSha(Branding::digest(newLogo));
        l.branding.saveLocal(newLogo);
        QCOMPARE(l.read(Branding::logoFileName), newLogo);
    }

    // A file is taken whole or not at all. The background must be there and name a mood exactly;
    // accent and digest may be missing or null, but otherwise have to be text. A rejected file
    // leaves the earlier look in place.
    void loadLocal_data()
    {
        QTest::addColumn<QByteArray>("json"); // empty: no "branding.json"
        QTest::addColumn<QByteArray>("logoFile"); // empty: no "logo.png"
        QTest::addColumn<bool>("read");
        QTest::addColumn<Text>("accentHex");
        QTest::addColumn<BackgroundMood>("mood");
        QTest::addColumn<Text>("logoSha");
        QTest::addColumn<bool>("withLogo");

        const Text none;
        // These rows come with a readable logo file, so a load that took the logo despite the bad
        // JSON would be noticed. The values after the first false are placeholders: the test
        // returns before fetching them.
        const auto rejected = [&](const char* name, const char* json) {
            QTest::newRow(name) << QByteArray(json) << newLogo << false << none << BackgroundMood::noir << none
                                << false;
        };
        rejected("no file", "");
        rejected("not JSON", "accentHex=#112233");
        rejected("not an object", "[\"nuit\"]");
        rejected("no background", "{\"accentHex\":\"#112233\"}");
        rejected("a background that is no mood", "{\"accentHex\":\"#112233\",\"background\":\"violet\"}");
        rejected("a mood with a capital", "{\"accentHex\":\"#112233\",\"background\":\"Nuit\"}");
        rejected("a background of another type", "{\"background\":3}");
        // The mood is valid here, yet one member of the wrong type rejects the whole file, so the
        // mood is not taken either.
        rejected("an accent of another type", "{\"accentHex\":1122867,\"background\":\"nuit\"}");
        rejected("a digest of another type", "{\"background\":\"nuit\",\"logoSha\":true}");

        const QString sha = Branding::digest(newLogo);
        QTest::newRow("background alone, logo file ignored") << QByteArray("{\"background\":\"nuit\"}") << newLogo
                                                             << true << none << BackgroundMood::nuit << none << false;
        // A null member counts as absent, unlike a number or a boolean in its place, and an
        // unknown key is ignored.
        QTest::newRow("null members and other keys")
            << QByteArray("{\"accentHex\":null,\"background\":\"anthracite\",\"logoSha\":null,\"extra\":1}") << newLogo
            << true << none << BackgroundMood::anthracite << none << false;
        QTest::newRow("everything") << ("{\"accentHex\":\"#112233\",\"background\":\"foret\",\"logoSha\":\""
            + sha.toLatin1() + "\"}")
                                    << newLogo << true << Text(QStringLiteral("#112233")) << BackgroundMood::foret
                                    << Text(sha) << true;
        // The digest is kept although there is no picture to show, and apply() later treats it as
        // the known one.
        QTest::newRow("a digest without logo file")
            << QByteArray("{\"background\":\"foret\",\"logoSha\":\"abc\"}") << QByteArray() << true << none
            << BackgroundMood::foret << Text(QStringLiteral("abc")) << false;
        QTest::newRow("a digest with a logo file that is no image")
            << QByteArray("{\"background\":\"foret\",\"logoSha\":\"abc\"}") << QByteArray("not a picture") << true
            << none << BackgroundMood::foret << Text(QStringLiteral("abc")) << false;
    }

    void loadLocal()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, logoFile);
        QFETCH(bool, read);
        Library l;
        // These values differ from what the accepted rows expect, so a field that was kept can be
        // told from one that was replaced.
        l.branding.setAccentHex(QStringLiteral("#0A84FF"));
        l.branding.setBackground(BackgroundMood::bordeaux);
        l.branding.setLogo(QImage::fromData(oldLogo));
        l.branding.setLogoSha(QStringLiteral("before"));
        l.branding.setCompanyName(QStringLiteral("Garage Durand"));
        const Branding::Snapshot before = l.branding.snapshot();
        if (!json.isEmpty())
            l.write(Branding::cacheFileName, json);
        if (!logoFile.isEmpty())
            l.write(Branding::logoFileName, logoFile);

        l.branding.loadLocal();

        // Checked ahead of the early return, because the company name is left alone by accepted
        // and rejected files alike.
        QCOMPARE(l.branding.companyName(), Text(QStringLiteral("Garage Durand")));
        if (!read) {
            QCOMPARE(l.branding.snapshot(), before);
            return;
        }
        QFETCH(Text, accentHex);
        QFETCH(BackgroundMood, mood);
        QFETCH(Text, logoSha);
        QFETCH(bool, withLogo);
        QCOMPARE(l.branding.accentHex(), accentHex);
        QCOMPARE(l.branding.background(), mood);
        QCOMPARE(l.branding.logoSha(), logoSha);
        QCOMPARE(l.branding.logo(), withLogo ? QImage::fromData(newLogo) : QImage());
    }

    // ---- Adopting the account's branding

    void applyWithoutBrandingDoesNothing()
    {
        Library l;
        l.branding.setAccentHex(QStringLiteral("#0A84FF"));
        // No branding at all is not the same as an empty one. Here accent and cache are left
        // alone, whereas a BrandingInfo without members clears the accent and sets noir, as
        // applyColours() expects.
        Await::done(l.branding.apply(l.f.api(), std::nullopt, l.token));
        QCOMPARE(l.branding.accentHex(), Text(QStringLiteral("#0A84FF")));
        QVERIFY(!l.exists(Branding::cacheFileName));
        QVERIFY(l.f.server.requests().isEmpty());
    }

    // A missing or unknown mood becomes noir, and "Nuit" with a capital is unknown too. Where
    // loadLocal() rejects such a value together with the accent beside it, apply() still takes the
    // accent.
    void applyColours_data()
    {
        QTest::addColumn<Text>("accentColor");
        QTest::addColumn<Text>("background");
        QTest::addColumn<BackgroundMood>("mood");
        QTest::newRow("accent and mood") << Text(QStringLiteral("#34C778")) << Text(QStringLiteral("foret"))
                                         << BackgroundMood::foret;
        QTest::newRow("no accent, no mood") << Text() << Text() << BackgroundMood::noir;
        QTest::newRow("mood with a capital")
            << Text(QStringLiteral("#34C778")) << Text(QStringLiteral("Nuit")) << BackgroundMood::noir;
        QTest::newRow("unknown mood") << Text() << Text(QStringLiteral("violet")) << BackgroundMood::noir;
    }

    void applyColours()
    {
        QFETCH(Text, accentColor);
        QFETCH(Text, background);
        QFETCH(BackgroundMood, mood);
        Library l;
        // Accent and mood start from values that no row expects, so a field that apply() failed to
        // set would be noticed.
        l.branding.setAccentHex(QStringLiteral("#0A84FF"));
        l.branding.setBackground(BackgroundMood::bordeaux);
        l.branding.setCompanyName(QStringLiteral("Garage Durand"));

        Await::done(l.branding.apply(l.f.api(), BrandingInfo{accentColor, background, std::nullopt}, l.token));

        QCOMPARE(l.branding.accentHex(), accentColor);
        QCOMPARE(l.branding.background(), mood);
        QCOMPARE(l.branding.companyName(), Text(QStringLiteral("Garage Durand")));
        // The branding names no digest, so there is no logo to ask for and adopting the colours
        // needs no request.
        QVERIFY(l.f.server.requests().isEmpty());
        const Branding::Snapshot cached = l.reloaded();
        QCOMPARE(cached.accentHex, accentColor);
        QCOMPARE(cached.background, mood);
    }

    // The logo follows the server's digest: downloaded only when it differs from the known one, kept only when the
    // bytes have that digest; otherwise the logo shown before stays.
    void applyLogo_data()
    {
        QTest::addColumn<QByteArray>("served"); // the logo bytes on the server
        QTest::addColumn<Text>("digest"); // the digest in the account's branding
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<QString>("fault"); // of the download: "", "refused", "dropped"
        // Tells whether a download was attempted, as 0 or 1, and not how many requests it took.
        QTest::addColumn<int>("downloads");
        QTest::addColumn<Text>("logoSha");
        QTest::addColumn<QByteArray>("logo"); // the bytes whose image is shown; empty: none
        QTest::addColumn<QByteArray>("logoFile"); // empty: no "logo.png"

        const Text oldSha = Branding::digest(oldLogo);
        const Text newSha = Branding::digest(newLogo);
        // The server holds other bytes than the digest announces. The digest alone decides, so
        // they are not fetched.
        QTest::newRow("same digest: no download")
            << newLogo << oldSha << true << "" << 0 << oldSha << oldLogo << oldLogo;
        QTest::newRow("new digest: downloaded and kept")
            << newLogo << newSha << true << "" << 1 << newSha << newLogo << newLogo;
        // The colours are adopted but the logo cannot be fetched. Because the old digest stays, a
        // later apply() with a token still sees a difference and can download.
        QTest::newRow("new digest without a token")
            << newLogo << newSha << false << "" << 0 << oldSha << oldLogo << oldLogo;
        // A green picture does not have the digest of the blue one, so the bytes are fetched,
        // checked and dropped, and the old logo stays with its old digest.
        QTest::newRow("bytes that do not have the digest")
            << png(Qt::green) << newSha << true << "" << 1 << oldSha << oldLogo << oldLogo;
        // The server sends the right bytes, but digests are compared with regard to case. The
        // computed one does not equal the capitals, so the download is dropped.
        QTest::newRow("digest in capitals")
            << newLogo << Text(newSha->toUpper()) << true << "" << 1 << oldSha << oldLogo << oldLogo;
        QTest::newRow("download refused")
            << newLogo << newSha << true << "refused" << 1 << oldSha << oldLogo << oldLogo;
        QTest::newRow("connection dropped")
            << newLogo << newSha << true << "dropped" << 1 << oldSha << oldLogo << oldLogo;
        const QByteArray noImage("these bytes are no picture");
        // A matching digest is enough to keep the bytes. File and digest are stored and no picture
        // is shown, and since the digest is now known, the same bytes would not be fetched again.
        QTest::newRow("matching bytes that are no image")
            << noImage << Text(Branding::digest(noImage)) << true << "" << 1 << Text(Branding::digest(noImage))
            << QByteArray() << noImage;
        // Without a digest the account has no logo, so picture, digest and file go without a
        // request.
        QTest::newRow("no digest: the logo goes")
            << QByteArray() << Text() << true << "" << 0 << Text() << QByteArray() << QByteArray();
    }

    void applyLogo()
    {
        QFETCH(QByteArray, served);
        QFETCH(Text, digest);
        QFETCH(bool, withToken);
        QFETCH(QString, fault);
        QFETCH(int, downloads);
        QFETCH(Text, logoSha);
        QFETCH(QByteArray, logo);
        QFETCH(QByteArray, logoFile);
        Library l;
        l.cacheOldLogo();
        // Set on the server directly, so that the bytes it serves can disagree with the digest
        // passed to apply().
        l.account().logo = served;
        const QString path = QStringLiteral("/api/app/branding/logo");
        if (fault == u"refused")
            l.f.server.inject("GET", path, FakeServer::Fault::answer(FakeServer::Reply::error(500, "Panne.")));
        if (fault == u"dropped")
            l.f.server.inject("GET", path, FakeServer::Fault::drop(), -1);

        const BrandingInfo info{QStringLiteral("#34C778"), QStringLiteral("nuit"), digest};
        Await::done(l.branding.apply(l.f.api(), info, withToken ? Text(l.token) : Text()));

        // Reduced to 0 or 1, because a dropped connection may lead to more than one request.
        QCOMPARE(l.logoDownloads() > 0 ? 1 : 0, downloads);
        // The colours are expected in every row, whatever becomes of the logo.
        QCOMPARE(l.branding.accentHex(), Text(QStringLiteral("#34C778")));
        QCOMPARE(l.branding.background(), BackgroundMood::nuit);
        QCOMPARE(l.branding.logoSha(), logoSha);
        QCOMPARE(l.branding.logo(), logo.isEmpty() ? QImage() : QImage::fromData(logo));
        QCOMPARE(l.exists(Branding::logoFileName), !logoFile.isEmpty());
        QCOMPARE(l.read(Branding::logoFileName), logoFile);
        // The cache must name the digest of the logo kept, not the one announced. Otherwise the
        // next start would take the old file for the new logo and skip the download.
        const Branding::Snapshot cached = l.reloaded();
        QCOMPARE(cached.accentHex, Text(QStringLiteral("#34C778")));
        QCOMPARE(cached.background, BackgroundMood::nuit);
        QCOMPARE(cached.logoSha, logoSha);
    }

    // A digest read from the cache counts as known even when its picture is missing. apply()
    // compares digests and does not look for the file, so no request is made and the logo stays
    // empty.
    void applyWithTheCachedDigestOfAMissingLogoFileDoesNotDownload()
    {
        Library l;
        l.account().logo = newLogo;
        l.write(Branding::cacheFileName,
            "{\"background\":\"noir\",\"logoSha\":\"" + Branding::digest(newLogo).toLatin1() + "\"}");
        l.branding.loadLocal();
        QVERIFY(l.branding.logo().isNull());

        const BrandingInfo info{std::nullopt, QStringLiteral("noir"), Branding::digest(newLogo)};
        Await::done(l.branding.apply(l.f.api(), info, l.token));

        QCOMPARE(l.logoDownloads(), 0);
        QCOMPARE(l.branding.logoSha(), Text(Branding::digest(newLogo)));
        QVERIFY(l.branding.logo().isNull());
    }

    // ---- Saving to the server

    void saveNewLogo_data()
    {
        // Given new bytes, save() disregards the removal flag, so both rows expect the same upload
        // and no DELETE.
        QTest::addColumn<bool>("removeLogo");
        QTest::newRow("new logo") << false;
        QTest::newRow("new logo wins over removal") << true;
    }

    void saveNewLogo()
    {
        QFETCH(bool, removeLogo);
        Library l;
        l.cacheOldLogo();
        l.branding.setAccentHex(QStringLiteral("#34C778"));
        l.branding.setBackground(BackgroundMood::nuit);
        l.branding.setLogo(QImage::fromData(newLogo));

        const APIResult<void> saved = Await::result(l.branding.save(l.f.api(), newLogo, removeLogo, l.token));

        QVERIFY(saved);
        const QList<FakeServer::Request> requests = l.f.server.requests();
        // The colours go first and the logo follows in a call of its own, so an upload begins
        // after the server has taken the colours.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].method, QByteArray("PUT"));
        QCOMPARE(requests[0].path, QStringLiteral("/api/app/branding"));
        QCOMPARE(requests[0].json(), QJsonObject({{"accentColor", "#34C778"}, {"background", "nuit"}}));
        QCOMPARE(requests[1].method, QByteArray("PUT"));
        QCOMPARE(requests[1].path, QStringLiteral("/api/app/branding/logo"));
        QCOMPARE(l.account().logo, newLogo);
        // Before the save the branding still held the old logo's digest. save() takes over the new
        // one after the upload and then writes JSON and logo file, so the cache agrees with
        // memory.
        QCOMPARE(l.branding.logoSha(), Text(Branding::digest(newLogo)));
        QCOMPARE(l.read(Branding::logoFileName), newLogo);
        QCOMPARE(l.reloaded(), l.branding.snapshot());
    }

    // Once the DELETE succeeds, digest and cached file are gone, but the picture in memory is left
    // to the caller. A caller that does not clear it goes on showing the old logo.
    void saveRemovesTheLogo()
    {
        Library l;
        l.cacheOldLogo();
        l.account().logo = oldLogo;
        const QImage shown = l.branding.logo();

        const APIResult<void> saved = Await::result(l.branding.save(l.f.api(), std::nullopt, true, l.token));

        QVERIFY(saved);
        QCOMPARE(l.f.server.requests("DELETE", QStringLiteral("/api/app/branding/logo")).size(), 1);
        QVERIFY(l.account().logo.isEmpty());
        QVERIFY(!l.branding.logoSha());
        QCOMPARE(l.branding.logo(), shown); // the settings sheet clears the image itself
        QVERIFY(!l.exists(Branding::logoFileName));
        QVERIFY(!l.reloaded().logoSha);
    }

    // A save that ends after the library changed (a sign-out meanwhile) leaves the library now open untouched.
    void saveEndingInAnotherLibraryWritesNothingThere()
    {
        Library l;
        // The answer to the upload is held back, so that the folder can change between the request
        // and its reply.
        l.f.server.inject("PUT", QStringLiteral("/api/app/branding/logo"), FakeServer::Fault::hold());
        auto saving = l.branding.save(l.f.api(), newLogo, false, l.token);
        // Waits until the upload has reached the server. Switching folders sooner would test a
        // change before the call and not during it.
        QTRY_COMPARE(l.f.server.requests("PUT", QStringLiteral("/api/app/branding/logo")).size(), 1);

        const QString local = l.localFolder();
        l.branding.setFolder(local);
        l.f.server.releaseHeld();
        const APIResult<void> saved = Await::result(std::move(saving));

        // The save still reports success, since the server has the new logo. Neither folder
        // receives a file, which means the library left behind gets no cache from it either.
        QVERIFY(saved);
        QCOMPARE(l.account().logo, newLogo);
        QVERIFY(QDir(local).isEmpty());
        QVERIFY(!l.exists(Branding::cacheFileName));
        QVERIFY(!l.exists(Branding::logoFileName));
    }

    // A logo that arrives after the library changed is neither shown nor written anywhere.
    void applyEndingInAnotherLibraryWritesNothing()
    {
        Library l;
        l.cacheOldLogo();
        l.account().logo = newLogo;
        l.f.server.inject("GET", QStringLiteral("/api/app/branding/logo"), FakeServer::Fault::hold());
        const BrandingInfo info{QStringLiteral("#34C778"), QStringLiteral("nuit"), Branding::digest(newLogo)};
        auto applying = l.branding.apply(l.f.api(), info, l.token);
        // The download must be under way before the folder changes, as the case is about an answer
        // that comes too late.
        QTRY_COMPARE(l.logoDownloads(), 1);

        const QString local = l.localFolder();
        l.branding.setFolder(local);
        l.f.server.releaseHeld();
        Await::done(std::move(applying));

        // The late logo replaces the old one neither in memory nor on disk. The cached digest
        // still names the old logo, so the next apply() for that account can notice the difference
        // and fetch the new one.
        QCOMPARE(l.branding.logo(), QImage::fromData(oldLogo));
        QVERIFY(QDir(local).isEmpty());
        QCOMPARE(l.read(Branding::logoFileName), oldLogo);
        QCOMPARE(l.reloaded().logoSha, Text(Branding::digest(oldLogo)));
    }

    // One PUT is made and no logo call follows, so it is the answer to the colours that tells
    // whether the account has a logo. The rows are its two outcomes.
    void saveColoursOnly_data()
    {
        QTest::addColumn<QByteArray>("serverLogo");
        QTest::addColumn<bool>("logoFileStays");
        QTest::newRow("server keeps the logo") << oldLogo << true;
        QTest::newRow("server reports no logo") << QByteArray() << false;
    }

    void saveColoursOnly()
    {
        QFETCH(QByteArray, serverLogo);
        QFETCH(bool, logoFileStays);
        Library l;
        l.cacheOldLogo();
        l.account().logo = serverLogo;
        l.branding.setAccentHex(std::nullopt);
        const QImage shown = l.branding.logo();

        const APIResult<void> saved = Await::result(l.branding.save(l.f.api(), std::nullopt, false, l.token));

        QVERIFY(saved);
        QCOMPARE(l.f.server.requests().size(), 1);
        // An accent that is not set is left out of the body and not sent as null.
        QCOMPARE(l.f.server.lastRequest().json(), QJsonObject({{"background", "bordeaux"}}));
        // When the server reports no logo, the local digest is dropped and the cached file goes
        // with it. The picture in memory stays, as it does after a removal.
        QCOMPARE(l.branding.logoSha(), logoFileStays ? Text(Branding::digest(oldLogo)) : Text());
        QCOMPARE(l.branding.logo(), shown);
        QCOMPARE(l.exists(Branding::logoFileName), logoFileStays);
        QCOMPARE(l.reloaded().logoSha, l.branding.logoSha());
    }

    // A failed call is reported with the server's message; the digest and the cache stay as they were, and no call
    // follows the one that failed.
    void saveFailures_data()
    {
        // The request count includes the call that fails. Refused colours stop the save after 1,
        // while a refused upload or removal is the second call, after the colours went through.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withNewLogo");
        QTest::addColumn<int>("requests");
        const QString colours = QStringLiteral("/api/app/branding");
        const QString logo = QStringLiteral("/api/app/branding/logo");
        QTest::newRow("colours refused") << QByteArray("PUT") << colours << true << 1;
        QTest::newRow("upload refused") << QByteArray("PUT") << logo << true << 2;
        QTest::newRow("removal refused") << QByteArray("DELETE") << logo << false << 2;
    }

    void saveFailures()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, withNewLogo);
        QFETCH(int, requests);
        Library l;
        l.cacheOldLogo();
        l.account().logo = oldLogo;
        l.branding.setBackground(BackgroundMood::nuit);
        const QByteArray cache = l.read(Branding::cacheFileName);
        // Taken after the mood was changed to nuit, while the cache still says bordeaux. A failed
        // save must neither roll memory back nor write the unsaved mood to disk.
        const Branding::Snapshot before = l.branding.snapshot();
        l.f.server.inject(method, path,
            FakeServer::Fault::answer(FakeServer::Reply::error(422, QStringLiteral("Image trop grande."))));

        // The removal flag is the opposite of withNewLogo, so the row without bytes leads to the
        // DELETE it expects to fail.
        const APIResult<void> saved
            = Await::result(l.branding.save(l.f.api(), withNewLogo ? Bytes(newLogo) : Bytes(), !withNewLogo, l.token));

        QVERIFY(!saved);
        QCOMPARE(saved.error().description(), QStringLiteral("Image trop grande."));
        QCOMPARE(l.f.server.requests().size(), requests);
        QCOMPARE(l.branding.snapshot(), before);
        QCOMPARE(l.read(Branding::cacheFileName), cache);
        QCOMPARE(l.read(Branding::logoFileName), oldLogo);
    }

    // No answer arrives, so the error is of the network kind and carries no server message to
    // compare. The old digest stays, as the upload never took place.
    void saveWithoutConnection()
    {
        Library l;
        l.cacheOldLogo();
        l.f.settings.setValue(APIClient::serverKey, refusedAddress());
        const APIResult<void> saved = Await::result(l.branding.save(l.f.api(), newLogo, false, l.token));
        QVERIFY(!saved);
        QCOMPARE(saved.error().kind, APIError::Kind::network);
        QCOMPARE(l.branding.logoSha(), Text(Branding::digest(oldLogo)));
    }

    // ---- Logo scaling

    void pngData_data()
    {
        // The longer side is limited to maxSide and the other follows in proportion: 4000 x 3000
        // at 1024 has the factor 0.256, which gives 1024 x 768.
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<double>("pixelRatio");
        QTest::addColumn<double>("maxSide");
        QTest::addColumn<QSize>("result"); // empty: nothing
        QTest::newRow("landscape scaled down") << QSize(4000, 3000) << 1.0 << 1024.0 << QSize(1024, 768);
        QTest::newRow("portrait scaled down") << QSize(1500, 3000) << 1.0 << 1024.0 << QSize(512, 1024);
        QTest::newRow("never enlarged") << QSize(500, 200) << 1.0 << 1024.0 << QSize(500, 200);
        // The factor is 100 / 1000 = 0.1, and 5 * 0.1 = 0.5 rounds up to 1. Rounding halves to
        // even would give 0 and no picture.
        QTest::newRow("halves away from zero") << QSize(1000, 5) << 1.0 << 100.0 << QSize(100, 1);
        // 1 * 0.256 rounds to 0, and a picture without height cannot be encoded, so there are no
        // bytes.
        QTest::newRow("a side that rounds to nothing") << QSize(4000, 1) << 1.0 << 1024.0 << QSize();
        // At a ratio of 2 the image measures 1000 x 500 points. That is below the maximum, yet the
        // result is smaller in pixels, because it gets one pixel per point.
        QTest::newRow("size in points") << QSize(2000, 1000) << 2.0 << 1024.0 << QSize(1000, 500);
        QTest::newRow("no maximum") << QSize(20, 10) << 1.0 << 0.0 << QSize();
    }

    void pngData()
    {
        QFETCH(QSize, pixels);
        QFETCH(double, pixelRatio);
        QFETCH(double, maxSide);
        QFETCH(QSize, result);
        QImage image(pixels, QImage::Format_RGB32);
        image.fill(QColor(238, 90, 14));
        image.setDevicePixelRatio(pixelRatio);

        const Bytes bytes = Branding::pngData(image, maxSide);

        QCOMPARE(bytes.has_value(), !result.isEmpty());
        if (!bytes)
            return;
        QBuffer buffer;
        buffer.setData(*bytes);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage decoded = reader.read();
        QCOMPARE(decoded.size(), result);
        // The input format has no alpha channel but the result has one, so the picture is redrawn
        // in another format even where its size stays the same.
        QVERIFY(decoded.hasAlphaChannel());
        // The whole picture has one colour, so scaling must not change the pixel in its middle.
        QCOMPARE(decoded.pixelColor(result.width() / 2, result.height() / 2), QColor(238, 90, 14));
    }

    // A null image has no sides to scale, so the answer is no bytes and not an empty picture.
    void pngDataOfNoImage() { QVERIFY(!Branding::pngData(QImage(), 1024)); }
};

// Images and colours work without a GUI application, so a core application is enough to run these
// tests.
QTEST_GUILESS_MAIN(TestBranding)
#include "tst_Branding.moc"
