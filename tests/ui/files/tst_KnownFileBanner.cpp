/*
 * Exercises the banner that reports a stock read already known elsewhere in the library and offers
 * the tuned files kept with it. Both tests store small files under several owners through
 * FilesHarness, let the event loop run with settle(), then read the banner's labels and buttons by
 * object name. The first follows the banner from hidden to filled in. The second clicks its
 * buttons and checks the result in a FileZone of the same owner.
 */
#include "FilesHarness.h"

#include "files/FileRow.h"
#include "files/FileZone.h"
#include "files/KnownFileBanner.h"
#include "library/FileError.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// isVisibleTo() tells whether a button would show if the banner did, so the answer does not depend
// on the window being exposed; a button hidden on its own is left out.
QStringList buttonTexts(const QWidget& banner)
{
    QStringList texts;
    for (const QPushButton* button : banner.findChildren<QPushButton*>(QStringLiteral("reuseFile"))) {
        if (button->isVisibleTo(&banner))
            texts << button->text();
    }
    return texts;
}

void settle()
{
    // The second pass runs what the first one posted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // processEvents() leaves deferred deletions pending here, so they are delivered by hand;
    // otherwise findChildren() could still return widgets already given to deleteLater().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestKnownFileBanner : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // Hidden until a stock read of the job is known elsewhere; then the place, its lines and its tuned files.
    void showsKnownPlaces()
    {
        FilesHarness h;
        auto* layout = new QVBoxLayout(&h.window);
        auto* banner = new KnownFileBanner(h.environment(), h.context(), FileOwner(h.job), &h.window);
        layout->addWidget(banner);
        h.window.show();
        QVERIFY(banner->isHidden());

        auto otherCar = std::make_shared<Vehicle>();
        otherCar->setBrand(QStringLiteral("Audi"));
        otherCar->setModel(QStringLiteral("A4"));
        h.library.context().insert(otherCar);
        auto otherJob = std::make_shared<Job>();
        otherJob->setDate(QDateTime(QDate(2025, 11, 3), QTime(14, 0)));
        otherJob->setStage(QStringLiteral("Stage 2"));
        otherCar->appendJob(otherJob);
        h.store(FileOwner(otherJob), FileKind::original, QStringLiteral("their-stock.bin"), "STOCK", 1);
        h.store(FileOwner(otherJob), FileKind::modified, QStringLiteral("their-stage2.bin"), "STAGE2", 2);
        // Same bytes as their-stock.bin, but stored as a modified file: equal content alone must
        // not raise the banner.
        h.store(FileOwner(h.job), FileKind::modified, QStringLiteral("tuned-stock.bin"), "STOCK", 3);
        settle();
        QVERIFY2(banner->isHidden(), "a tuned file with the digest of a stock read is no match");

        // The name differs from their-stock.bin and only the bytes agree, so the match rests on
        // content.
        h.store(FileOwner(h.job), FileKind::original, QStringLiteral("stock.bin"), "STOCK", 4);
        settle();
        QVERIFY(!banner->isHidden());
        QCOMPARE(banner->headingText(),
            QStringLiteral("Fichier d'origine déjà connu — trouvé 1 fois ailleurs dans la bibliothèque"));
        // Only brand and model were set on the other car, so nothing follows the separator.
        QCOMPARE(banner->findChild<QLabel*>(QStringLiteral("placeLine"))->text(), QStringLiteral("Audi A4 · "));
        QCOMPARE(banner->findChild<QLabel*>(QStringLiteral("placeDetail"))->text(),
            QStringLiteral("3 nov. 2025 · Reprogrammation moteur · Stage 2"));
        // The other job's stock read gets no button; only its modified file is offered.
        QCOMPARE(buttonTexts(*banner), QStringList{QStringLiteral("Réutiliser their-stage2.bin")});
        QCOMPARE(banner->findChild<QPushButton*>(QStringLiteral("reuseFile"))->toolTip(),
            QStringLiteral("Copie ce fichier tuned ici"));
    }

    // A reuse copies the tuned file here: its button goes and the tuned-file zone lists the copy. A reuse whose
    // stored copy has gone shows the alert and adds nothing.
    void reuseCopiesTheTunedFile()
    {
        FilesHarness h;
        auto* layout = new QVBoxLayout(&h.window);
        auto* banner = new KnownFileBanner(h.environment(), h.context(), FileOwner(h.vehicle), &h.window);
        auto* zone = new FileZone(h.environment(), h.context(), FileOwner(h.vehicle), FileKind::modified, &h.window);
        layout->addWidget(banner);
        layout->addWidget(zone);
        h.window.show();
        auto otherJob = std::make_shared<Job>();
        h.library.context().insert(otherJob);
        h.store(FileOwner(otherJob), FileKind::original, QStringLiteral("stock.bin"), "STOCK", 1);
        // The record is kept to find its stored copy on disk later.
        const auto gone = h.store(FileOwner(otherJob), FileKind::modified, QStringLiteral("gone.bin"), "GONE", 2);
        h.store(FileOwner(otherJob), FileKind::modified, QStringLiteral("stage1.bin"), "STAGE1", 3);
        h.store(FileOwner(h.vehicle), FileKind::original, QStringLiteral("my-stock.bin"), "STOCK", 4);
        settle();
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(buttonTexts(*banner),
            (QStringList{QStringLiteral("Réutiliser gone.bin"), QStringLiteral("Réutiliser stage1.bin")}));

        // Both buttons share one object name, so the wanted one is picked by its text.
        for (QPushButton* button : banner->findChildren<QPushButton*>(QStringLiteral("reuseFile"))) {
            if (button->text().endsWith(QStringLiteral("stage1.bin")))
                button->click();
        }
        settle();
        QCOMPARE(buttonTexts(*banner), QStringList{QStringLiteral("Réutiliser gone.bin")});
        QCOMPARE(zone->rows().size(), 1);
        QCOMPARE(zone->rows().first()->file()->originalName(), QStringLiteral("stage1.bin"));
        QVERIFY(!banner->errorAlert());

        // Only the file on disk goes; its record stays in the library, so the button is still
        // there to click.
        QVERIFY(QFile::remove(*FileStore::locate(*gone)));
        banner->findChild<QPushButton*>(QStringLiteral("reuseFile"))->click();
        settle();
        QVERIFY(banner->errorAlert());
        QCOMPARE(banner->errorAlert()->windowTitle(), QStringLiteral("Erreur fichier"));
        QCOMPARE(banner->errorAlert()->text(),
            (FileError{FileError::Code::cannotRead, *FileStore::locate(*gone)}.message()));
        // my-stock.bin and the copy of stage1.bin: the failed reuse left no third record.
        QCOMPARE(h.vehicle->files().size(), 2);
    }
};

// The Q_OBJECT class is declared in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestKnownFileBanner)
#include "tst_KnownFileBanner.moc"
