#include "kit/AppStyle.h"
#include "kit/Fonts.h"
#include "kit/JobRow.h"
#include "model/Job.h"
#include "model/Vehicle.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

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
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(row.width() / 2, 2));
        QCOMPARE(clicked.count(), 1);

        const QRect rect = row.rect();
        QCOMPARE(JobRow::helpAt(rect, *job, QPoint(rect.right() - 120, rect.center().y())), QString());
        job->setPrice(1250.0);
        // The price sits left of the status badge; search its help along the row's middle line.
        QString found;
        for (int x = rect.right(); x > rect.width() / 2 && found.isEmpty(); --x)
            found = JobRow::helpAt(rect, *job, QPoint(x, rect.center().y()));
        QCOMPARE(found, QStringLiteral("À payer"));
        job->setPaid(true);
        found.clear();
        for (int x = rect.right(); x > rect.width() / 2 && found.isEmpty(); --x)
            found = JobRow::helpAt(rect, *job, QPoint(x, rect.center().y()));
        QCOMPARE(found, QStringLiteral("Payé"));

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
        QVERIFY(withVehicle != painted(*job, false));
        vehicle->setBrand(QStringLiteral("Renault"));
        QVERIFY(withVehicle != painted(*job, true));
        const QImage unpaid = painted(*job, true);
        job->setPrice(0.0);
        QVERIFY(unpaid != painted(*job, true));
    }
};

QTEST_MAIN(tst_JobRow)
#include "tst_JobRow.moc"
