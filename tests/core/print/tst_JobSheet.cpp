/*
 * Draws the job sheet into a display list and checks which texts appear, in what order and within
 * which margins, without writing a PDF. Most cases take a job from the shared fixtures, change a
 * few fields, draw it at 595 by 842 and search the page's texts. The default-name cases skip the
 * drawing and compare the suggested file name alone. Branding is shared state that the sheet reads
 * while drawing, so it has to be set before the draw and reset between cases.
 */
#include "PrintFixtures.h"
#include "SheetFixtures.h"

#include "account/Branding.h"
#include "print/JobSheet.h"
#include "print/JobSheetPDF.h"

#include <QGuiApplication>
#include <QtTest>

using namespace PrintFixtures;

namespace {

// Fixes the page at A4 in points, so the margins handed to layoutFaults() always refer to the same
// page.
DisplayList drawSheet(const std::shared_ptr<Job>& job)
{
    return JobSheet::standard(job).draw(QSizeF(595, 842));
}

// A new QImage holds uninitialised pixels, so the fill is what makes this 3:1 picture well
// defined.
QImage logo()
{
    QImage image(300, 100, QImage::Format_ARGB32);
    image.fill(QColor(20, 80, 160));
    return image;
}

} // namespace

// Qt Test runs the private slots, and a slot ending in _data supplies the rows of the slot it is
// named after. Because Q_OBJECT stands in a .cpp file, the .moc include at the bottom is needed
// for the class to link.
class TestJobSheet : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row too, so the logo and company name set by the logo
    // row are gone when "no logo" runs.
    void init() { Branding::shared().reset(); }

    // The fixture column is a key that edges() turns into changes to the job; the other two list
    // texts that must and must not be drawn. A key that edges() doesn't know would silently give
    // the plain job.
    void edges_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // The page prints 5 March at 00:30, while defaultName() expects 2026-03-04 for the same
        // fixture: the sheet shows local time and the file name the UTC date.
        QTest::newRow("complete") << QStringLiteral("complete")
                                  << QStringList{QStringLiteral("Jean Dupont"), QStringLiteral("Volkswagen Golf"),
                                         QStringLiteral("1-ABC-123"), QStringLiteral("+40 ch"),
                                         QStringLiteral("+80 Nm"), QStringLiteral("AVANT"), QStringLiteral("APRÈS"),
                                         QStringLiteral("5 mars 2026, 00:30"), QStringLiteral("PLANIFIÉ")}
                                  << QStringList{
                                         QStringLiteral("Aucun fichier enregistré"), QStringLiteral("REMARQUES")};
        // The tuned figure is stored on the job and the stock figure on the vehicle. Without a
        // vehicle 190 is still printed, but there is nothing to subtract, so no "+40 ch".
        QTest::newRow("no vehicle") << QStringLiteral("no vehicle")
                                    << QStringList{QStringLiteral("CLIENT"), QStringLiteral("VÉHICULE"),
                                           QStringLiteral("Aucun fichier enregistré"), QStringLiteral("190")}
                                    << QStringList{QStringLiteral("Jean Dupont"), QStringLiteral("+40 ch")};
        QTest::newRow("vehicle without client")
            << QStringLiteral("no client") << QStringList{QStringLiteral("Volkswagen Golf")}
            << QStringList{QStringLiteral("Jean Dupont")};
        // The job's only own file is a photo, which is not listed; the original file attached to
        // the vehicle takes its place, so the "no file" text must not show either.
        QTest::newRow("vehicle files in place of other kinds")
            << QStringLiteral("fallback") << QStringList{QStringLiteral("vehicle-stock.bin")}
            << QStringList{QStringLiteral("photo.jpg"), QStringLiteral("Aucun fichier enregistré")};
        // A stock of 0 is printed as a figure but gives no gain, which would otherwise come out as
        // 190 - 0 = "+190 ch".
        QTest::newRow("stock figure 0") << QStringLiteral("stock 0") << QStringList{QStringLiteral("0")}
                                        << QStringList{QStringLiteral("+190 ch")};
        // 190 tuned against 200 stock is -10: the plus sign belongs to gains only.
        QTest::newRow("a loss keeps its own sign") << QStringLiteral("loss") << QStringList{QStringLiteral("-10 ch")}
                                                   << QStringList{QStringLiteral("+-10 ch")};
        // The amount and the euro sign are joined by a no-break space, so a plain space here would
        // not match. A read method of "—" counts as none, hence no "Lecture" label.
        QTest::newRow("price, tool and read method")
            << QStringLiteral("priced")
            << QStringList{QStringLiteral("450,00\u00A0€"), QStringLiteral("À régler"), QStringLiteral("Outil"),
                   QStringLiteral("EN COURS")}
            << QStringList{QStringLiteral("Lecture"), QStringLiteral("Réglé")};
        QTest::newRow("logo with company")
            << QStringLiteral("logo") << QStringList{QStringLiteral("Garage Dupont")}
            << QStringList{QStringLiteral("Reprogrammation moteur sur mesure"), QStringLiteral("www.mervalon.be"),
                   QStringLiteral("Votre moteur mérite un préparateur, pas un amateur.")};
        QTest::newRow("no logo") << QStringLiteral("complete")
                                 << QStringList{QStringLiteral("Reprogrammation moteur sur mesure"),
                                        QStringLiteral("www.mervalon.be"),
                                        QStringLiteral("Votre moteur mérite un préparateur, pas un amateur.")}
                                 << QStringList();
    }

    void edges()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // Client and vehicle can only be left out when the fixture is built; the remaining keys
        // change the finished job below.
        auto job = SheetFixtures::job(fixture != QStringLiteral("no vehicle"), fixture != QStringLiteral("no client"));
        if (fixture == QStringLiteral("complete")) {
            // The tuned file is attached first on purpose, so insertion order alone cannot satisfy
            // the order check below.
            SheetFixtures::file(FileKind::modified, QStringLiteral("stage1.bin"), 5)->setJob(job);
            SheetFixtures::file(FileKind::original, QStringLiteral("stock.bin"))->setJob(job);
        } else if (fixture == QStringLiteral("fallback")) {
            SheetFixtures::file(FileKind::photo, QStringLiteral("photo.jpg"))->setJob(job);
            SheetFixtures::file(FileKind::original, QStringLiteral("vehicle-stock.bin"))->setVehicle(job->vehicle());
        } else if (fixture == QStringLiteral("stock 0")) {
            job->vehicle()->setStockHP(0);
        } else if (fixture == QStringLiteral("loss")) {
            job->vehicle()->setStockHP(200);
        } else if (fixture == QStringLiteral("priced")) {
            job->setPrice(450);
            job->setTool(QStringLiteral("Autotuner"));
            job->setReadMethod(QStringLiteral("—"));
            job->setStatus(QStringLiteral("En cours"));
        } else if (fixture == QStringLiteral("logo")) {
            Branding::shared().setLogo(logo());
            Branding::shared().setCompanyName(QStringLiteral("Garage Dupont"));
        }
        const DisplayList page = drawSheet(job);
        // QVERIFY2 returns from the function when it fails, so a row stops at its first wrong text
        // and reports that text.
        for (const QString& text : present)
            QVERIFY2(hasText(page, text), qPrintable(text));
        for (const QString& text : absent)
            QVERIFY2(!hasText(page, text), qPrintable(text));
        QCOMPARE(layoutFaults(page, 36, 36), QStringList());
        if (fixture == QStringLiteral("complete")) {
            // Stock reads first, whatever the order of adding.
            const QStringList texts = page.texts();
            QVERIFY(texts.indexOf(QStringLiteral("stock.bin")) < texts.indexOf(QStringLiteral("stage1.bin")));
        }
        if (fixture == QStringLiteral("logo"))
            QCOMPARE(page.texts().count(QStringLiteral("Garage Dupont")), 2);
    }

    // One page always: the files that fit, then how many were left out; notes stop after eight lines.
    void staysOnePage()
    {
        auto job = SheetFixtures::job();
        for (int i = 0; i < 40; ++i)
            SheetFixtures::file(FileKind::original, QStringLiteral("lecture-%1.bin").arg(i), i)->setJob(job);
        QStringList notes;
        for (int i = 1; i <= 12; ++i)
            notes.append(QStringLiteral("Note %1").arg(i));
        job->setNotes(notes.join(QLatin1Char('\n')));
        const DisplayList page = drawSheet(job);
        QCOMPARE(layoutFaults(page, 36, 36), QStringList());
        // How many files fit is left to the layout, so the number is counted from the page: with
        // 25 drawn, the closing line must announce 15 others.
        const qsizetype shown = textsStarting(page, QStringLiteral("lecture-")).size();
        QVERIFY(shown > 0 && shown < 40);
        QVERIFY(hasText(page, QStringLiteral("… et %1 autres fichiers").arg(40 - shown)));
        QVERIFY(hasText(page, QStringLiteral("Note 8")));
        QVERIFY(!hasText(page, QStringLiteral("Note 9")));
        // The signature block must survive even when both the file list and the notes are cut
        // short.
        QVERIFY(hasText(page, QStringLiteral("Signature client")));
    }

    void defaultName_data()
    {
        QTest::addColumn<bool>("vehicle");
        QTest::addColumn<bool>("client");
        QTest::addColumn<QString>("expected");
        // 00:30 in Brussels is still the day before in UTC.
        QTest::newRow("complete") << true << true << QStringLiteral("MERVALON Dupont 1-abc-123 2026-03-04.pdf");
        // A missing part takes its space with it, so the name never holds two spaces in a row.
        QTest::newRow("no client") << true << false << QStringLiteral("MERVALON 1-abc-123 2026-03-04.pdf");
        QTest::newRow("no vehicle") << false << false << QStringLiteral("MERVALON 2026-03-04.pdf");
    }

    void defaultName()
    {
        QFETCH(bool, vehicle);
        QFETCH(bool, client);
        QFETCH(QString, expected);
        QCOMPARE(JobSheetPDF::defaultName(*SheetFixtures::job(vehicle, client)), expected);
    }
};

// The application object must exist before any text is laid out, since fonts depend on it. qExec()
// returns the number of failures, which makes the exit code 0 only when all cases pass.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TestJobSheet test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_JobSheet.moc"
