/*
 * Tests the job row both as a widget and through its static functions, which take a rectangle and
 * a job and need no widget. Each test builds its records, attaches the job to a vehicle and then
 * looks at clicks, at help texts, at whole pictures or at the texts painted. Pictures are compared
 * with one another and not with stored images, so a test changes one thing between two of them.
 */
#include "../shell/PaintedTexts.h"

#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/JobRow.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/Vehicle.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

// Paints the row off screen. The same opaque black lies under each picture, so two pictures of the
// same size differ only where the row painted differently.
QImage painted(const Job& job, bool showVehicle, QSize size = {520, JobRow::heightWithVehicle})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    JobRow::paint(painter, QRect(QPoint(), size), job, showVehicle);
    return image;
}

} // namespace

class tst_JobRow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }

    // The whole row answers a click, gaps included; the price carries its help, nothing else does.
    void clickAndPriceHelp()
    {
        auto vehicle = std::make_shared<Vehicle>();
        auto job = std::make_shared<Job>();
        vehicle->appendJob(job);
        JobRow row(job, true);
        row.resize(520, row.sizeHint().height());
        QCOMPARE(row.height(), int(JobRow::heightWithVehicle));
        QSignalSpy clicked(&row, &JobRow::clicked);
        // Near the top edge and halfway across, away from the row's texts, to show that the gaps
        // answer too.
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(row.width() / 2, 2));
        QCOMPARE(clicked.count(), 1);

        const QRect rect = row.rect();
        // The price sits at the right of the row; search its help over the right half.
        const auto help = [&rect, &job] {
            // Probes the row point by point and gathers the different help texts. In a row 520
            // wide, x runs from 519 down to 261, and y moves by 2, so an area at least two pixels
            // high cannot be missed. Points without help give an empty string and are dropped. The
            // job is captured by reference, so later calls see its new price and payment.
            QStringList found;
            for (int y = rect.top(); y <= rect.bottom(); y += 2)
                for (int x = rect.right(); x > rect.width() / 2; --x)
                    found.append(JobRow::helpAt(rect, *job, true, QPoint(x, y)));
            found.removeAll(QString());
            found.removeDuplicates();
            return found;
        };
        // A job without a price has no help at all; the exact lists below also prove that no
        // second text appears elsewhere in the right half.
        QCOMPARE(help(), QStringList());
        job->setPrice(1250.0);
        QCOMPARE(help(), QStringList{QStringLiteral("À payer")});
        job->setPaid(true);
        QCOMPARE(help(), QStringList{QStringLiteral("Payé")});

        // The row changes its own height at once, with no layout or event in between.
        row.setShowVehicle(false);
        QCOMPARE(row.height(), int(JobRow::heightWithoutVehicle));
    }

    // The painting follows the record: the vehicle lines only when asked, and a present file lights its badge.
    void paintingFollowsTheJob()
    {
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->setBrand(QStringLiteral("Peugeot"));
        auto job = std::make_shared<Job>();
        vehicle->appendJob(job);
        const QImage withVehicle = painted(*job, true);
        // The two pictures have the same size, so the difference comes from what is painted and
        // not from the row's height.
        QVERIFY(withVehicle != painted(*job, false));
        vehicle->setBrand(QStringLiteral("Renault"));
        QVERIFY(withVehicle != painted(*job, true));
        // Taken again after the change of brand, so that the price is the one difference between
        // this picture and the next.
        const QImage unpaid = painted(*job, true);
        // A price of 0 is still a price: it has to paint something that a job without any price
        // does not.
        job->setPrice(0.0);
        QVERIFY(unpaid != painted(*job, true));
    }

    // With a price and a status beside them, the vehicle, the client and the job's title show whole on the rows of
    // the job list (374 wide on every screen) and wider ones.
    void textsShowWholeBesideThePrice_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("paid");
        QTest::newRow("job list, to pay") << 374 << false;
        QTest::newRow("job list, paid") << 374 << true;
        QTest::newRow("wider") << 440 << false;
    }

    void textsShowWholeBesideThePrice()
    {
        QFETCH(int, width);
        QFETCH(bool, paid);
        auto client = std::make_shared<Client>();
        client->setFirstName(QStringLiteral("Luc"));
        client->setLastName(QStringLiteral("Peeters"));
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->setBrand(QStringLiteral("Volkswagen"));
        vehicle->setModel(QStringLiteral("Golf"));
        // Given in lower case; the row is expected to show it as 1-ABC-123.
        vehicle->setPlate(QStringLiteral("1-abc-123"));
        client->appendVehicle(vehicle);
        auto job = std::make_shared<Job>();
        job->setService(QStringLiteral("Reprogrammation"));
        job->setStage(QStringLiteral("Stage 1"));
        job->setPrice(1450.0);
        job->setPaid(paid);
        vehicle->appendJob(job);
        JobRow row(job, true);
        row.resize(width, JobRow::heightWithVehicle);
        QStringList shown;
        // Collects the strings as they were painted. A text shortened to fit would be in the list
        // in its shortened form and would not equal the whole one looked for below.
        for (const PaintedTexts::Painted& text : PaintedTexts::of(&row))
            shown.append(text.text);
        // The price is written with a narrow no-break space between the thousands and a no-break
        // space before the euro sign. Ordinary spaces here would not match.
        for (const QString& whole : {QStringLiteral("Volkswagen Golf"), QStringLiteral("Luc Peeters · 1-ABC-123"),
                 QStringLiteral("Reprogrammation · Stage 1"), QStringLiteral("1\u202f450,00\u00a0€")})
            QVERIFY2(shown.contains(whole), qPrintable(shown.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(tst_JobRow)
#include "tst_JobRow.moc"
