/*
 * Drives the branding sheet through its own widgets and checks the result in the shared Branding,
 * the library's files and the requests the test server logged. A test builds a Fixture, which
 * opens a library and points Branding::shared() at its folder, then show() opens the sheet over
 * it. The user's choices change the shared branding at once, while the files and the server change
 * on a save. Because that branding outlives each fixture, cleanup() resets it between tests. State
 * a sheet should find at its start has to be set before show().
 */
#include "../auth/AuthHarness.h"
#include "Await.h"
#include "FakePanels.h"
#include "TestPaths.h"

#include "account/Branding.h"
#include "account/LogoFile.h"
#include "branding/AccentSwatch.h"
#include "branding/BrandingPreview.h"
#include "branding/BrandingSettingsDialog.h"
#include "branding/ColorWell.h"
#include "branding/LogoBox.h"
#include "branding/MoodSwatch.h"
#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/SubmitButton.h"
#include "kit/Theme.h"

#include <QBuffer>
#include <QColorDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using Text = std::optional<QString>;

namespace {

// Encodes a plain picture in memory, so a test can hold the exact bytes it later expects in a file
// or on the server.
QByteArray png(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The same bytes serve as the logo file, the server's logo and the expected value, so an untouched
// logo is recognised byte for byte.
const QByteArray cachedLogo = png({40, 20}, Qt::red);

// The sheet over a library of its own, in the local mode or signed in to an account of the test server, with
// picture files to load and the panels answered by the test.
struct Fixture {
    AuthHarness h;
    FakePanels panels;
    QTemporaryDir pictures;
    // Stays 0 in the local mode, where no account exists.
    qint64 accountId = 0;
    QWidget window;
    // The sheet deletes itself when it closes, and the pointer then turns null: tests wait for
    // that to know that it has closed.
    QPointer<BrandingSettingsDialog> sheet;
    QString folder; // the library's

    // Signing in keeps a session for a new account and restores it, waiting for the end before the
    // account's library is opened.
    explicit Fixture(bool local)
    {
        if (local) {
            h.auth.startLocal();
            openLibrary(LibraryID::local());
        } else {
            FakeServer::Account& account = h.addAccount();
            accountId = account.id;
            h.keepSession(account);
            Await::done(h.auth.restore());
            // Drops the requests made by the restore, so that a test finds in the log only what
            // came after it, and can ask for an empty log or an exact count.
            h.f.server.clearLog();
            openLibrary(LibraryID::account(accountId));
        }
        window.resize(1100, 760);
        window.show();
    }

    // A sheet that has closed left the pointer null, and deleting null does nothing; one still
    // open goes before the panels and secrets it was given.
    ~Fixture() { delete sheet; }

    // As the scope that opens a library tells the branding.
    void openLibrary(const LibraryID& id)
    {
        folder = FileStore::libraryFolder(h.root, id);
        // Makes the folder first, so the branding is pointed at one that exists; an existing
        // folder is no error.
        QDir().mkpath(folder);
        Branding::shared().setFolder(folder);
    }

    // Looks the account up by its id at each call, so a test reads what the server holds at that
    // moment. Only for a signed-in fixture, as the result is dereferenced unchecked.
    FakeServer::Account& account() { return *h.f.server.account(accountId); }

    // The returned reference is good only while the sheet is open. Once it may have closed, tests
    // ask the guarded pointer instead.
    BrandingSettingsDialog& show()
    {
        AppServices environment = h.environment();
        // Replaces the secrets and panels with the fixture's own, so a test can remove the token
        // or answer the file panel.
        environment.secrets = &h.f.secrets;
        environment.panels = &panels;
        sheet = new BrandingSettingsDialog(environment, &window);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns at once, unlike exec(), so the test goes on and can drive the sheet.
        sheet->open();
        return *sheet;
    }

    // A custom logo in use and in the cache, as a library that has one opens.
    void cacheLogo()
    {
        // Sets the logo and its digest in memory and writes the files, so that memory and disk
        // agree when the sheet opens. Tests call it before show(), which makes this logo part of
        // what the sheet found.
        Branding& branding = Branding::shared();
        branding.setLogo(QImage::fromData(cachedLogo));
        branding.setLogoSha(Branding::digest(cachedLogo));
        branding.saveLocal(cachedLogo);
    }

    // The suffix of the name chooses the file format: "picked.jpg" is written as JPEG, "wide.png"
    // as PNG. The files go away with the temporary folder.
    QString picture(const QString& name, const QSize& size, const QColor& colour = QColor(47, 128, 237))
    {
        const QString path = pictures.filePath(name);
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        image.save(path);
        return path;
    }

    QString path(const QString& name) const { return QDir(folder).filePath(name); }
    bool exists(const QString& name) const { return QFileInfo::exists(path(name)); }
    // A file that is missing reads as empty bytes, so comparing with an empty array also covers a
    // logo that was removed.
    QByteArray read(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Has the system's tool compute the digest, as a check independent of Branding::digest. The first
// 64 characters of its output are the hex digits, before the file name; without the tool the
// result is empty.
QString sha256sum(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("sha256sum"), {path});
    process.waitForFinished();
    return QString::fromLatin1(process.readAllStandardOutput().left(64));
}

// Finds a preset by its tooltip, null when none matches. Callers click the result directly, so the
// label must be exactly one that theSheet() lists.
AccentSwatch* swatch(BrandingSettingsDialog& sheet, const QString& label)
{
    for (AccentSwatch* each : sheet.accentSwatches()) {
        if (each->toolTip() == label)
            return each;
    }
    return nullptr;
}

// Gives a list and not a single name, so that two presets selected at once, or none, show up in a
// comparison.
QStringList selectedPresets(BrandingSettingsDialog& sheet)
{
    QStringList selected;
    for (AccentSwatch* each : sheet.accentSwatches()) {
        if (each->isSelected())
            selected.append(each->toolTip());
    }
    return selected;
}

// Picks a colour in the dialog of "Autre" as the user does, and confirms it.
void pickInWell(BrandingSettingsDialog& sheet, const QColor& colour)
{
    QTest::mouseClick(sheet.accentWell(), Qt::LeftButton);
    QColorDialog* dialog = sheet.accentWell()->dialog();
    // QVERIFY leaves only this helper when it fails: the calling test is marked as failed but runs
    // on.
    QVERIFY(dialog);
    // The colour has to be current before accept(), which confirms whichever one is current.
    dialog->setCurrentColor(colour);
    dialog->accept();
}

// Drags the files over the logo box and drops them.
bool dropOn(LogoBox* box, const QStringList& paths, bool* targetedWhileOver = nullptr)
{
    // No QDrag takes ownership here, so the data belongs to this function: both events point to
    // it, and it is deleted after the second.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    // An empty list stands for a drag that carries text and no files.
    if (!urls.isEmpty())
        data->setUrls(urls);
    else
        data->setText(QStringLiteral("du texte"));
    const QPoint centre = box->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    // sendEvent() has already run the box's handler, so the highlight can be read here, between
    // enter and drop; after the drop it would be too late.
    if (targetedWhileOver)
        *targetedWhileOver = box->isDropTargeted();
    // The drop is sent even when the enter was refused, so the box's drop handler must turn down a
    // drag without files by itself.
    QDropEvent drop(QPointF(centre), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &drop);
    delete data;
    return drop.isAccepted();
}

// Takes a point in widget coordinates, but the grabbed image is in device pixels: at a ratio of 2,
// (4, 636) is read at (8, 1272).
QColor pixel(QWidget* widget, const QPoint& at)
{
    return widget->grab().toImage().pixelColor(at * widget->devicePixelRatio());
}

} // namespace

// Qt Test runs the private slots as tests, and one named with _data supplies the rows for the slot
// of the same name.
class TestBrandingSettingsDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
        // The theme follows the one branding object that all fixtures and sheets here change,
        // which the checks of painted pixels rely on.
        Theme::follow(Branding::shared());
    }

    // Runs after each test and each data row, also after a failure, so that no accent, mood or
    // logo leaks into the next.
    void cleanup() { Branding::shared().reset(); }

    void theSheet_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("subtitle");
        // The row's name also ends up in the name of the saved picture, as in "sheet-local
        // mode.png", which keeps the two rows apart.
        QTest::newRow("local mode") << true << "Logo et couleurs de l'app sur cet ordinateur.";
        QTest::newRow("signed in") << false << "Logo et couleurs de votre compte, sur tous vos ordinateurs.";
    }

    void theSheet()
    {
        QFETCH(bool, local);
        QFETCH(QString, subtitle);
        Fixture f(local);
        BrandingSettingsDialog& sheet = f.show();
        QCOMPARE(sheet.size(), QSize(860, 640));
        QCOMPARE(sheet.headerTitle(), QStringLiteral("PERSONNALISER L'APP"));
        QCOMPARE(sheet.findChild<QLabel*>(QStringLiteral("sheetLine"))->text(), subtitle);
        QStringList presets;
        for (AccentSwatch* each : sheet.accentSwatches())
            presets.append(each->toolTip());
        QCOMPARE(
            presets, QStringList({"Orange MERVALON", "Rouge", "Jaune", "Vert", "Bleu", "Turquoise", "Violet", "Rose"}));
        // The order counts for other tests too: they click moodSwatches()[int(mood)], so the
        // swatches must stand in the order of the enumerators.
        QStringList moods;
        for (MoodSwatch* each : sheet.moodSwatches())
            moods.append(each->text());
        QCOMPARE(moods, QStringList({"Noir", "Anthracite", "Bleu nuit", "Vert forêt", "Bordeaux"}));
        // A library without a stored accent shows the product orange as selected.
        QCOMPARE(selectedPresets(sheet), QStringList{"Orange MERVALON"});
        QVERIFY(sheet.logoBox()->showsProductLogo());
        QVERIFY(sheet.removeLogoButton()->isHidden());
        // Debian's Qt reads no HEIC: the hint does not offer it.
        QCOMPARE(sheet.findChild<QLabel*>(QStringLiteral("logoHint"))->text().contains(QStringLiteral("HEIC")),
            QImageReader::supportedImageFormats().contains("heic"));
        QCOMPARE(sheet.saveButton()->text(), QStringLiteral("Enregistrer"));
        QVERIFY(sheet.errorLabel()->isHidden() || !sheet.errorLabel()->isVisible());

        // The window must be on screen before it is grabbed and its pixels are compared.
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        sheet.grab().save(QDir(TestPaths::outputDir(QStringLiteral("branding")))
                              .filePath(QStringLiteral("sheet-%1.png").arg(QTest::currentDataTag())));

        // The sheet is filled with the mood's page tone, and follows the mood.
        QCOMPARE(pixel(&sheet, QPoint(4, sheet.height() - 4)), QColor(10, 10, 10));
        // The click alone has to repaint the sheet, without a save: the same point is read again
        // right after it.
        sheet.moodSwatches()[int(BackgroundMood::foret)]->click();
        QCOMPARE(pixel(&sheet, QPoint(4, sheet.height() - 4)), QColor(9, 17, 13));
    }

    // The accent in use, the preset shown as selected, and what a save would do with the logo, after a sequence of
    // the user's choices: presets, "Autre", "Réinitialiser (MERVALON)", removing and loading a logo.
    void choices_data()
    {
        QTest::addColumn<bool>("customLogo"); // the library starts with a logo of its own
        // An empty optional means that no accent is stored, which is not the same as storing the
        // product orange.
        QTest::addColumn<Text>("startAccent");
        // Each step is a word, followed for "preset", "well" and "mood" by a space and its
        // argument; choices() carries them out in order.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<Text>("accent");
        // Empty when no preset matches the accent.
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("removeLogo");
        QTest::addColumn<bool>("newLogo");
        QTest::addColumn<bool>("productLogoShown");

        const Text none;
        const Text red(QStringLiteral("#E5383B"));
        // The orange preset clears the stored accent: starting from red, the accent ends as none
        // and not as "#EE5A0E".
        QTest::newRow("product orange stores nothing") << false << red << QStringList{"preset Orange MERVALON"} << none
                                                       << "Orange MERVALON" << false << false << true;
        QTest::newRow("a preset") << false << none << QStringList{"preset Rouge"} << red << "Rouge" << false << false
                                  << true;
        // The same colour picked by hand is a stored choice, written in capitals, though the
        // orange preset still shows as selected.
        QTest::newRow("the same orange in Autre is stored")
            << false << red << QStringList{"well #ee5a0e"} << Text("#EE5A0E") << "Orange MERVALON" << false << false
            << true;
        QTest::newRow("any colour in Autre")
            << false << none << QStringList{"well #123456"} << Text("#123456") << "" << false << false << true;
        // No step is taken, so the accent keeps its lower-case digits: matching a preset ignores
        // case, and opening the sheet rewrites nothing.
        QTest::newRow("lower-case digits select their preset")
            << false << Text("#e5383b") << QStringList{} << Text("#e5383b") << "Rouge" << false << false << true;
        QTest::newRow("reset with the product logo leaves the logo alone")
            << false << red << QStringList{"mood bordeaux", "reset"} << none << "Orange MERVALON" << false << false
            << true;
        QTest::newRow("reset with a custom logo removes it")
            << true << red << QStringList{"reset"} << none << "Orange MERVALON" << true << false << true;
        // The logo is already gone when the reset comes, and the removal asked for earlier must
        // survive it.
        QTest::newRow("reset after a removal keeps it asked")
            << true << none << QStringList{"remove", "reset"} << none << "Orange MERVALON" << true << false << true;
        // Loading takes back the removal: a save would do one or the other with the logo, not
        // both.
        QTest::newRow("remove then load uploads")
            << true << none << QStringList{"remove", "load"} << none << "Orange MERVALON" << false << true << false;
        QTest::newRow("load then remove removes")
            << true << none << QStringList{"load", "remove"} << none << "Orange MERVALON" << true << false << true;
        // The library had no logo of its own, yet resetting away one just loaded counts as a
        // removal.
        QTest::newRow("load then reset removes")
            << false << none << QStringList{"load", "reset"} << none << "Orange MERVALON" << true << false << true;
    }

    void choices()
    {
        QFETCH(bool, customLogo);
        QFETCH(Text, startAccent);
        QFETCH(QStringList, steps);
        QFETCH(Text, accent);
        QFETCH(QString, selected);
        QFETCH(bool, removeLogo);
        QFETCH(bool, newLogo);
        QFETCH(bool, productLogoShown);
        Fixture f(true);
        if (customLogo)
            f.cacheLogo();
        // Set before the sheet opens, so it is the state the sheet starts from and not one of the
        // user's choices.
        Branding::shared().setAccentHex(startAccent);
        BrandingSettingsDialog& sheet = f.show();
        const QString wide = f.picture(QStringLiteral("wide.png"), {4000, 1000});

        for (const QString& step : std::as_const(steps)) {
            // Takes all that follows the first space, so "preset Orange MERVALON" gives "Orange
            // MERVALON" and a step without an argument, like "reset", gives an empty string.
            const QString argument = step.section(QLatin1Char(' '), 1);
            if (step.startsWith(u"preset"))
                swatch(sheet, argument)->click();
            else if (step.startsWith(u"well"))
                pickInWell(sheet, QColor(argument));
            else if (step.startsWith(u"mood"))
                sheet.moodSwatches()[int(fromRawText(argument, BackgroundMood::noir))]->click();
            else if (step == u"reset")
                sheet.resetButton()->click();
            else if (step == u"remove")
                sheet.removeLogoButton()->click();
            else if (step == u"load")
                sheet.loadLogo(wide);
        }

        const Branding& branding = Branding::shared();
        // Read from the shared branding with no save before it: choices apply there at once.
        QCOMPARE(branding.accentHex(), accent);
        // No selection must compare with an empty list, not with a list holding one empty name.
        QCOMPARE(selectedPresets(sheet), selected.isEmpty() ? QStringList() : QStringList{selected});
        QCOMPARE(sheet.removeLogo(), removeLogo);
        QCOMPARE(sheet.newLogoPNG().has_value(), newLogo);
        // The shared logo, the logo box and the remove button must agree: the product logo shows,
        // and nothing can be removed, exactly when the branding's own logo is null.
        QCOMPARE(branding.logo().isNull(), productLogoShown);
        QCOMPARE(sheet.logoBox()->showsProductLogo(), productLogoShown);
        QCOMPARE(sheet.removeLogoButton()->isHidden(), productLogoShown);
        // The reset also returns the mood to noir, as after "mood bordeaux".
        if (steps.contains(u"reset"_qs))
            QCOMPARE(branding.background(), BackgroundMood::noir);
        // Nothing reaches the disk before "Enregistrer".
        QCOMPARE(f.exists(Branding::cacheFileName), customLogo);
    }

    // "Annuler" and Escape put back exactly the branding the sheet found, logo and digest included; a sheet never
    // shown has nothing to put back.
    void cancelling_data()
    {
        QTest::addColumn<bool>("withEscape");
        QTest::newRow("Annuler") << false;
        QTest::newRow("Escape") << true;
    }

    void cancelling()
    {
        QFETCH(bool, withEscape);
        Fixture f(true);
        f.cacheLogo();
        // Neither the accent nor the mood is the default, so a cancel that merely reset the
        // branding would fail. The lower-case digits must come back as they were.
        Branding::shared().setAccentHex(QStringLiteral("#2f80ed"));
        Branding::shared().setBackground(BackgroundMood::anthracite);
        const QByteArray cache = f.read(Branding::cacheFileName);
        BrandingSettingsDialog& sheet = f.show();
        const Branding::Snapshot before = Branding::shared().snapshot();
        // The sheet keeps what it found when shown; this is the state that a cancel restores.
        QCOMPARE(sheet.original(), std::optional(before));

        swatch(sheet, QStringLiteral("Violet"))->click();
        sheet.moodSwatches()[int(BackgroundMood::bordeaux)]->click();
        sheet.loadLogo(f.picture(QStringLiteral("new.png"), {300, 100}));
        // Makes sure that the edits did change the branding, otherwise the comparison after the
        // cancel would prove nothing.
        QVERIFY(Branding::shared().snapshot() != before);

        if (withEscape)
            QTest::keyClick(&sheet, Qt::Key_Escape);
        else
            sheet.cancelButton()->click();

        // The closed sheet is deleted later, from the event loop, so the test waits. From here on
        // the reference to it must not be used.
        QTRY_VERIFY(!f.sheet);
        QCOMPARE(Branding::shared().snapshot(), before);
        QCOMPARE(f.read(Branding::cacheFileName), cache);
        QCOMPARE(f.read(Branding::logoFileName), cachedLogo);
        QVERIFY(f.h.f.server.requests().isEmpty());

        AppServices environment = f.h.environment();
        BrandingSettingsDialog unshown(environment);
        // Set after the sheet was built, so putting back a state taken in the constructor would
        // undo it and fail the test.
        Branding::shared().setAccentHex(QStringLiteral("#8E5CF7"));
        unshown.reject();
        QCOMPARE(Branding::shared().accentHex(), Text(QStringLiteral("#8E5CF7")));
    }

    // A logo that cannot be made keeps everything as it was and says why; the next good one clears the message
    // and is shown reduced at once, in the box and in the preview.
    void loadingLogos()
    {
        Fixture f(true);
        f.cacheLogo();
        BrandingSettingsDialog& sheet = f.show();
        // Asks for a removal first, so that the failed loads below have a pending choice to keep.
        sheet.removeLogoButton()->click();
        const QImage shown = Branding::shared().logo();

        sheet.loadLogo(f.pictures.filePath(QStringLiteral("missing.png")));
        QCOMPARE(sheet.errorMessage(), Text(LogoFile::unreadableMessage));
        QVERIFY(sheet.errorLabel()->isVisible());
        QCOMPARE(sheet.errorLabel()->text(), QStringLiteral("Cette image ne peut pas être lue."));
        // A failed load leaves the shared logo as the removal left it, and the removal still asked
        // for.
        QCOMPARE(Branding::shared().logo(), shown);
        QVERIFY(sheet.removeLogo());
        QVERIFY(!sheet.newLogoPNG());

        // Reduced at the scale of the next picture, 1024 / 4000 = 0.256, its height of 1 would be
        // about a quarter of a pixel. It must be refused with the same message as a missing file.
        sheet.loadLogo(f.picture(QStringLiteral("thread.png"), {4000, 1}));
        QCOMPARE(sheet.errorMessage(), Text(LogoFile::unreadableMessage));

        const QString wide = f.picture(QStringLiteral("wide.png"), {4000, 1000});
        sheet.loadLogo(wide);
        QCOMPARE(sheet.errorMessage(), Text());
        QVERIFY(!sheet.errorLabel()->isVisible());
        // The sheet keeps the very bytes that LogoFile::read() makes from the file, and these are
        // what a save writes or uploads.
        QCOMPARE(sheet.newLogoPNG(), std::optional(LogoFile::read(wide).value()));
        // The longer side comes down to 1024: 4000 x 1000 times 0.256 gives 1024 x 256.
        QCOMPARE(Branding::shared().logo().size(), QSize(1024, 256));
        // The good load replaces the removal that the failed ones had kept.
        QVERIFY(!sheet.removeLogo());
        QVERIFY(!sheet.logoBox()->showsProductLogo());
        QCOMPARE(sheet.preview()->logo()->objectName(), QStringLiteral("customLogo"));
        // A very wide logo is held to the preview's width, its proportions kept.
        QCOMPARE(sheet.preview()->logo()->size(), QSize(150, 38));
    }

    // A drop loads the first of the files; a drag without files is refused; the border shows while a file is over.
    void droppingLogos()
    {
        Fixture f(true);
        BrandingSettingsDialog& sheet = f.show();
        // The three pictures differ in size and colour, so the result tells which one was loaded.
        const QString first = f.picture(QStringLiteral("first.png"), {200, 100}, Qt::green);
        const QString second = f.picture(QStringLiteral("second.png"), {100, 200}, Qt::blue);
        const QString third = f.picture(QStringLiteral("third.png"), {100, 100}, Qt::red);

        bool targeted = false;
        QVERIFY(!dropOn(sheet.logoBox(), {}, &targeted));
        QVERIFY(!targeted);
        QVERIFY(!sheet.newLogoPNG());

        QVERIFY(dropOn(sheet.logoBox(), {first, second, third}, &targeted));
        QVERIFY(targeted);
        // The highlight ends with the drop, not only when a drag leaves the box.
        QVERIFY(!sheet.dropTargeted());
        QCOMPARE(sheet.newLogoPNG(), std::optional(LogoFile::read(first).value()));
        // A picture under the size limit keeps its size.
        QCOMPARE(Branding::shared().logo().size(), QSize(200, 100));
    }

    // "Choisir une image…" asks for one picture with "Choisir"; a cancelled panel changes nothing.
    void pickingALogo()
    {
        Fixture f(true);
        BrandingSettingsDialog& sheet = f.show();
        // No answer has been prepared for this click, so the panel counts as cancelled and the
        // checks below expect no logo and no message.
        sheet.chooseButton()->click();
        QCOMPARE(f.panels.openRequests().size(), 1);
        const Panels::OpenRequest& asked = f.panels.openRequests().constFirst();
        QCOMPARE(asked.confirmLabel, QStringLiteral("Choisir"));
        QCOMPARE(asked.fileTypes, QList<Panels::FileType>{Panels::FileType::images});
        QVERIFY(!asked.allowsMultiple);
        QVERIFY(!asked.chooseFolders);
        QVERIFY(!sheet.newLogoPNG());
        QCOMPARE(sheet.errorMessage(), Text());

        const QString picked = f.picture(QStringLiteral("picked.jpg"), {640, 480});
        // The answer has to be ready before the click that opens the panel.
        f.panels.answerOpen({picked});
        sheet.chooseButton()->click();
        QTRY_VERIFY(sheet.newLogoPNG());
        // The picked file is a JPEG, but what the sheet keeps for the save is the PNG that
        // LogoFile makes from it.
        QCOMPARE(*sheet.newLogoPNG(), LogoFile::read(picked).value());
    }

    // The local save writes the cache and the logo file, or removes the file, and never calls the server.
    void localSave_data()
    {
        QTest::addColumn<bool>("customLogo");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("logoFile"); // "new", "old" or "" for none
        QTest::newRow("a new logo") << false << "load"
                                    << "new";
        QTest::newRow("a new logo over the old") << true << "load"
                                                 << "new";
        QTest::newRow("the logo removed") << true << "remove"
                                          << "";
        // Saving only colours must leave the old logo file and its digest in place.
        QTest::newRow("colours only keep the logo") << true << ""
                                                    << "old";
        QTest::newRow("colours only without a logo") << false << ""
                                                     << "";
    }

    void localSave()
    {
        QFETCH(bool, customLogo);
        QFETCH(QString, step);
        QFETCH(QString, logoFile);
        Fixture f(true);
        if (customLogo)
            f.cacheLogo();
        BrandingSettingsDialog& sheet = f.show();
        swatch(sheet, QStringLiteral("Turquoise"))->click();
        sheet.moodSwatches()[int(BackgroundMood::nuit)]->click();
        if (step == u"load")
            sheet.loadLogo(f.picture(QStringLiteral("logo.jpg"), {300, 120}));
        else if (step == u"remove")
            sheet.removeLogoButton()->click();
        // Copied before the save, as the sheet is deleted once the save has succeeded.
        const std::optional<QByteArray> chosen = sheet.newLogoPNG();

        // Return is the save button's key.
        QTest::keyClick(&sheet, Qt::Key_Return);

        QTRY_VERIFY(!f.sheet);
        QVERIFY(f.h.f.server.requests().isEmpty());
        QJsonObject expected{{"accentHex", "#00B8D9"}, {"background", "nuit"}};
        // Covers a logo removed and one that never was: no file, no digest in memory, and no
        // "logoSha" key in the cache at all.
        if (logoFile.isEmpty()) {
            QVERIFY(!f.exists(Branding::logoFileName));
            QCOMPARE(Branding::shared().logoSha(), Text());
        } else {
            QCOMPARE(f.read(Branding::logoFileName), logoFile == u"new" ? *chosen : cachedLogo);
            const QString digest = sha256sum(f.path(Branding::logoFileName));
            // Guards against a tool that could not run, whose digest would be empty.
            QCOMPARE(digest.size(), 64);
            QCOMPARE(Branding::shared().logoSha(), Text(digest));
            expected.insert(QStringLiteral("logoSha"), digest);
        }
        // Comparing parsed objects ignores spacing and the order of keys, but a missing or extra
        // key fails.
        QCOMPARE(QJsonDocument::fromJson(f.read(Branding::cacheFileName)).object(), expected);
    }

    // Signed in, the save sends the colours, then the logo or its removal, and writes the cache only once the
    // server has answered all. While it runs the sheet can be neither cancelled nor reset.
    void signedInSave_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QByteArray>("logoMethod"); // empty: no logo call
        QTest::newRow("new logo") << "load" << QByteArray("PUT");
        QTest::newRow("removal") << "remove" << QByteArray("DELETE");
        QTest::newRow("colours only") << "" << QByteArray();
    }

    void signedInSave()
    {
        QFETCH(QString, step);
        QFETCH(QByteArray, logoMethod);
        Fixture f(false);
        f.cacheLogo();
        // The server starts with the same logo as the cache, so each row shows whether the logo
        // was replaced, removed or left alone.
        f.account().logo = cachedLogo;
        const QByteArray cache = f.read(Branding::cacheFileName);
        BrandingSettingsDialog& sheet = f.show();
        swatch(sheet, QStringLiteral("Vert"))->click();
        sheet.moodSwatches()[int(BackgroundMood::foret)]->click();
        if (step == u"load")
            sheet.loadLogo(f.picture(QStringLiteral("logo.png"), {300, 120}));
        else if (step == u"remove")
            sheet.removeLogoButton()->click();
        const std::optional<QByteArray> chosen = sheet.newLogoPNG();
        // The last request of the save is the one to hold: the logo call when there is one,
        // otherwise the colours. Held there, the save can be watched at its latest point before
        // the end.
        const QString last
            = logoMethod.isEmpty() ? QStringLiteral("/api/app/branding") : QStringLiteral("/api/app/branding/logo");
        f.h.f.server.inject(logoMethod.isEmpty() ? QByteArray("PUT") : logoMethod, last, FakeServer::Fault::hold());

        sheet.saveButton()->click();

        // Once a request is held, the save is waiting for the server, and the checks below see the
        // sheet in that state.
        QTRY_COMPARE(f.h.f.server.heldCount(), 1);
        QVERIFY(sheet.isSaving());
        QCOMPARE(sheet.saveButton()->text(), QStringLiteral("Enregistrement…"));
        QVERIFY(!sheet.saveButton()->isEnabled());
        QVERIFY(!sheet.cancelButton()->isEnabled());
        QVERIFY(!sheet.resetButton()->isEnabled());
        // Tries to close the sheet both by the key and by a direct reject(), since disabling the
        // cancel button stops neither.
        QTest::keyClick(&sheet, Qt::Key_Escape);
        sheet.reject();
        QVERIFY(f.sheet && sheet.isVisible());
        // In the rows with a logo call the server has already answered the colours, and still the
        // cache must not have changed.
        QCOMPARE(f.read(Branding::cacheFileName), cache);

        f.h.f.server.releaseHeld();
        QTRY_VERIFY(!f.sheet);

        const QList<FakeServer::Request> requests = f.h.f.server.requests();
        // One request for the colours, and a second only if the logo changed; the order is checked
        // below.
        QCOMPARE(requests.size(), logoMethod.isEmpty() ? 1 : 2);
        QCOMPARE(requests[0].method, QByteArray("PUT"));
        QCOMPARE(requests[0].path, QStringLiteral("/api/app/branding"));
        QCOMPARE(requests[0].json(), QJsonObject({{"accentColor", "#2BB673"}, {"background", "foret"}}));
        if (!logoMethod.isEmpty()) {
            QCOMPARE(requests[1].method, logoMethod);
            QCOMPARE(requests[1].path, QStringLiteral("/api/app/branding/logo"));
        }
        // Expected on the server and on disk alike: the new bytes, nothing after a removal, or the
        // old logo when only colours changed.
        const QByteArray stored = step == u"load" ? *chosen : step == u"remove" ? QByteArray() : cachedLogo;
        QCOMPARE(f.account().logo, stored);
        QCOMPARE(f.read(Branding::logoFileName), stored);
        const Text digest = stored.isEmpty() ? Text() : Text(Branding::digest(stored));
        QCOMPARE(Branding::shared().logoSha(), digest);
        // The cache calls the accent "accentHex", while the request above sends it as
        // "accentColor".
        QJsonObject expected{{"accentHex", "#2BB673"}, {"background", "foret"}};
        if (digest)
            expected.insert(QStringLiteral("logoSha"), *digest);
        QCOMPARE(QJsonDocument::fromJson(f.read(Branding::cacheFileName)).object(), expected);
    }

    // A refused upload shows the server's message and leaves the sheet open with the edits, and the cache as it
    // was; the colours sent before stay on the server. A second try goes through.
    void aFailedUpload()
    {
        Fixture f(false);
        f.cacheLogo();
        f.account().logo = cachedLogo;
        const QByteArray cache = f.read(Branding::cacheFileName);
        BrandingSettingsDialog& sheet = f.show();
        swatch(sheet, QStringLiteral("Rose"))->click();
        sheet.loadLogo(f.picture(QStringLiteral("logo.png"), {300, 120}));
        // Taken after the edits, to show later that the failure did not roll them back.
        const Branding::Snapshot edited = Branding::shared().snapshot();
        // Only the logo call fails, and the colours sent before it succeed. The fault must be
        // spent by the first try for the second to go through.
        f.h.f.server.inject("PUT", QStringLiteral("/api/app/branding/logo"),
            FakeServer::Fault::answer(FakeServer::Reply::error(422, QStringLiteral("Image refusée par le serveur."))));

        sheet.saveButton()->click();

        QTRY_VERIFY(!sheet.isSaving());
        QCOMPARE(sheet.errorMessage(), Text(QStringLiteral("Image refusée par le serveur.")));
        QVERIFY(sheet.errorLabel()->isVisible());
        QCOMPARE(sheet.errorLabel()->text(), QStringLiteral("Image refusée par le serveur."));
        QVERIFY(f.sheet && sheet.isVisible());
        QVERIFY(sheet.saveButton()->isEnabled());
        QVERIFY(sheet.cancelButton()->isEnabled());
        QCOMPARE(sheet.saveButton()->text(), QStringLiteral("Enregistrer"));
        QCOMPARE(Branding::shared().snapshot(), edited);
        QCOMPARE(f.read(Branding::cacheFileName), cache);
        QCOMPARE(f.read(Branding::logoFileName), cachedLogo);
        // The server now has the new colours and the old logo while the cache still has neither
        // change; the second try brings them together.
        QCOMPARE(f.account().accentColor, Text(QStringLiteral("#F2459B")));
        QCOMPARE(f.account().logo, cachedLogo);

        sheet.saveButton()->click();
        QTRY_VERIFY(!f.sheet);
        QCOMPARE(f.read(Branding::logoFileName), f.account().logo);
        QCOMPARE(f.account().logo, f.read(Branding::logoFileName));
        // That file and server agree would also hold if neither had changed, so this checks that
        // the new logo did arrive.
        QVERIFY(f.account().logo != cachedLogo);
    }

    // Without a session token nothing is sent: the sheet says the session has expired and stays as it is.
    void withoutAToken()
    {
        Fixture f(false);
        BrandingSettingsDialog& sheet = f.show();
        // Removed only after the sheet is open and the session restored, so the missing token is
        // met by the save itself. The removal is awaited so that it is over before the click.
        Await::done(f.h.f.secrets.remove(Keychain::tokenAccount));
        swatch(sheet, QStringLiteral("Jaune"))->click();

        sheet.saveButton()->click();

        QTRY_COMPARE(sheet.errorMessage(), Text(QStringLiteral("Session expirée, reconnectez-vous.")));
        QVERIFY(!sheet.isSaving());
        QVERIFY(f.sheet && sheet.isVisible());
        QVERIFY(f.h.f.server.requests().isEmpty());
        QCOMPARE(Branding::shared().accentHex(), Text(QStringLiteral("#F5B700")));
        // This fixture never cached a logo, so a cache file could only come from the refused save.
        QVERIFY(!f.exists(Branding::cacheFileName));
    }

    // A save that ends after its sheet is gone (the window closed meanwhile) still completes, without touching
    // the sheet.
    void aSaveOutlivesItsSheet()
    {
        Fixture f(false);
        BrandingSettingsDialog& sheet = f.show();
        swatch(sheet, QStringLiteral("Bleu"))->click();
        sheet.loadLogo(f.picture(QStringLiteral("logo.png"), {300, 120}));
        // Copied now, because the sheet is gone when the bytes are compared.
        const QByteArray chosen = *sheet.newLogoPNG();
        f.h.f.server.inject("PUT", QStringLiteral("/api/app/branding/logo"), FakeServer::Fault::hold());
        sheet.saveButton()->click();
        QTRY_COMPARE(f.h.f.server.heldCount(), 1);

        // Deleted directly, since closing is refused during a save. The held request is still
        // unanswered here, so its answer finds no sheet.
        delete f.sheet;
        f.h.f.server.releaseHeld();

        // The file is written some time after the release; until then it reads as empty and the
        // comparison is tried again.
        QTRY_COMPARE(f.read(Branding::logoFileName), chosen);
        QCOMPARE(Branding::shared().logoSha(), Text(Branding::digest(chosen)));
        QCOMPARE(f.account().accentColor, Text(QStringLiteral("#2F80ED")));
    }

    // The preview draws the branding of the moment: the mood's page and surface tones, the accent on the sidebar
    // row and the button, the logo in use. It takes no pointer.
    void thePreview()
    {
        Fixture f(true);
        BrandingSettingsDialog& sheet = f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        BrandingPreview* preview = sheet.preview();
        QVERIFY(preview->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(preview->card()->width(), 270);
        QCOMPARE(preview->logo()->objectName(), QStringLiteral("productLogo"));
        QWidget* item = preview->findChild<QWidget*>(QStringLiteral("previewSidebarItem"));
        auto* button = preview->findChild<QPushButton*>(QStringLiteral("previewButton"));
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);

        // These helpers grab the widget at each call, so they show it as painted after the latest
        // click. They sample at half height close to a side edge, to meet the fill and not the
        // content.
        const auto cardTone = [&] { return pixel(preview->card(), QPoint(6, preview->card()->height() / 2)); };
        const auto surfaceTone
            = [&] { return pixel(preview->clientCard(), QPoint(4, preview->clientCard()->height() / 2)); };
        const auto buttonFill = [&] { return pixel(button, QPoint(3, button->height() / 2)); };
        const auto itemFill = [&] { return pixel(item, QPoint(item->width() - 3, item->height() / 2)); };
        QCOMPARE(cardTone(), QColor(10, 10, 10));
        QCOMPARE(surfaceTone(), QColor(22, 23, 25));
        // No accent is stored yet, so the button has the product orange.
        QCOMPARE(buttonFill(), QColor(0xEE, 0x5A, 0x0E));

        // Each mood must reach both tones at once, the card's page tone and the surface tone of
        // the client card.
        for (const BackgroundMood mood : allCases<BackgroundMood>()) {
            sheet.moodSwatches()[int(mood)]->click();
            const MoodPalette palette = backgroundMoodPalette(mood);
            QCOMPARE(cardTone(), palette.screen);
            QCOMPARE(surfaceTone(), palette.card);
        }

        swatch(sheet, QStringLiteral("Bleu"))->click();
        QCOMPARE(buttonFill(), QColor(0x2F, 0x80, 0xED));
        const QColor tint = itemFill();
        // The loop above ends on the last mood, so the row's tint lies over the page tone of
        // bordeaux. A mood added after it would change this.
        const MoodPalette bordeaux = backgroundMoodPalette(BackgroundMood::bordeaux);
        // The accent at 18 % over the card's page tone.
        QVERIFY(qAbs(tint.blue() - qRound(0xED * 0.18 + bordeaux.screen.blue() * 0.82)) <= 2);
        // The accent's share is 47 x 0.18, about 8.5, for red and 237 x 0.18, about 42.7, for
        // blue. The margin of 2 allows for rounding in the painting.
        QVERIFY(qAbs(tint.red() - qRound(0x2F * 0.18 + bordeaux.screen.red() * 0.82)) <= 2);

        sheet.loadLogo(f.picture(QStringLiteral("tall.png"), {100, 400}, Qt::green));
        QCOMPARE(preview->logo()->objectName(), QStringLiteral("customLogo"));
        // A tall logo is held to a height of 50: 100 x 400 becomes 12.5 x 50, and the width is
        // rounded to 13.
        QCOMPARE(preview->logo()->size(), QSize(13, 50));
        QCOMPARE(pixel(preview->logo(), QPoint(6, 25)), QColor(Qt::green));
        // The preview's button only looks like one: clicking it must neither save nor close the
        // sheet.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(f.sheet && sheet.isVisible());
    }
};

QTEST_MAIN(TestBrandingSettingsDialog)
#include "tst_BrandingSettingsDialog.moc"
