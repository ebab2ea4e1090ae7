#include "FixedClock.h"
#include "TestStore.h"

#include "account/Branding.h"
#include "dashboard/DashboardView.h"
#include "dashboard/RevenueChart.h"
#include "kit/AppStyle.h"
#include "kit/FittedText.h"
#include "kit/Fonts.h"
#include "kit/SectionTitle.h"
#include "kit/StatCard.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/ByteCount.h"
#include "platform/Format.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString tile(const QWidget& view, int number)
{
    const auto* card = view.findChild<StatCard*>(QStringLiteral("tile%1").arg(number));
    return card ? card->valueText()->text() : QStringLiteral("(none)");
}

QString emptyText(const QWidget& view, const QString& card)
{
    const auto* holder = view.findChild<QWidget*>(card);
    const auto* label = holder ? holder->findChild<QLabel*>(QStringLiteral("emptyText")) : nullptr;
    return label ? label->text() : QString();
}

// A store of its own and a fixed clock for the dashboard.
struct Workshop {
    QTemporaryDir folder;
    std::unique_ptr<ModelContext> context = TestStore::open(folder.path());
    FixedClock clock;

    AppEnvironment environment()
    {
        AppEnvironment made;
        made.clock = &clock;
        return made;
    }
};

} // namespace

class tst_DashboardView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fonts::load());
        AppStyle::install(*qApp);
    }
    void cleanup() { Branding::shared().reset(); }

    void heading_data()
    {
        QTest::addColumn<bool>("logo");
        QTest::addColumn<std::optional<QString>>("company");
        QTest::addColumn<QString>("expected");
        const QString motto = QStringLiteral("Votre moteur mérite un préparateur, pas un amateur.");
        QTest::newRow("logo and name") << true << std::optional<QString>(QStringLiteral("Garage Maes"))
                                       << QStringLiteral("Garage Maes");
        QTest::newRow("logo without name") << true << std::optional<QString>() << QStringLiteral("Votre atelier");
        QTest::newRow("name without logo") << false << std::optional<QString>(QStringLiteral("Garage Maes")) << motto;
        QTest::newRow("neither") << false << std::optional<QString>() << motto;
    }

    void heading()
    {
        QFETCH(bool, logo);
        QFETCH(std::optional<QString>, company);
        QFETCH(QString, expected);
        Branding& branding = Branding::shared();
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        branding.setLogo(logo ? image : QImage());
        branding.setCompanyName(company);
        QCOMPARE(DashboardView::heading(branding), expected);
    }

    void barWidth_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("expected");
        QTest::newRow("largest") << 8.0 << 8.0 << 200.0;
        QTest::newRow("half") << 4.0 << 8.0 << 100.0;
        QTest::newRow("scale below 1") << 0.25 << 0.5 << 50.0;
        QTest::newRow("zero") << 0.0 << 8.0 << 4.0;
        QTest::newRow("negative") << -7.5 << 1.0 << 4.0;
    }

    void barWidth()
    {
        QFETCH(double, value);
        QFETCH(double, scale);
        QFETCH(double, expected);
        QCOMPARE(DashboardView::barWidth(200, value, scale), expected);
    }

    void chartAxis()
    {
        QCOMPARE(RevenueChart::gridValues(0), (QList<double>{0, 1}));
        QCOMPARE(RevenueChart::gridValues(930), (QList<double>{0, 200, 400, 600, 800, 1000}));
        QCOMPARE(RevenueChart::gridValues(1000), (QList<double>{0, 200, 400, 600, 800, 1000}));
        QCOMPARE(RevenueChart::gridValues(12), (QList<double>{0, 2.5, 5, 7.5, 10, 12.5}));
        QCOMPARE(RevenueChart::monthLabel(QDateTime(QDate(2026, 1, 1), QTime(0, 0))),
            QLocale(QLocale::French, QLocale::Belgium).toString(QDate(2026, 1, 1), QStringLiteral("MMM")));
    }

    void emptyLibrary()
    {
        Workshop workshop;
        QVERIFY(workshop.context);
        DashboardView view(workshop.environment(), workshop.context.get(), {});
        for (const int number : {1, 2, 3, 8})
            QCOMPARE(tile(view, number), QStringLiteral("0"));
        QCOMPARE(tile(view, 4), ByteCount::fileSize(0));
        for (const int number : {5, 6, 7})
            QCOMPARE(tile(view, number), Format::euro(0));
        QCOMPARE(emptyText(view, QStringLiteral("topBrands")), QStringLiteral("Aucune intervention pour l’instant."));
        QCOMPARE(emptyText(view, QStringLiteral("revenueByService")),
            QStringLiteral("Renseignez le prix des interventions."));
        QCOMPARE(emptyText(view, QStringLiteral("gainByEngine")),
            QStringLiteral("Renseignez la puissance d’origine (véhicule) et après reprogrammation (intervention)."));
        QCOMPARE(emptyText(view, QStringLiteral("latestJobs")), QStringLiteral("Aucune intervention enregistrée."));
        QCOMPARE(emptyText(view, QStringLiteral("jobsToFinish")), QStringLiteral("Tout est à jour 👌"));
        QCOMPARE(view.findChild<RevenueChart*>()->months().size(), 12);
    }

    // Changes of one turn give one refresh, and none while the dashboard is off screen.
    void refreshesOncePerTurnWhileShown()
    {
        Workshop workshop;
        QVERIFY(workshop.context);
        DashboardView view(workshop.environment(), workshop.context.get(), {});
        view.resize(1300, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
        const int before = view.refreshCount();

        auto client = std::make_shared<Client>();
        workshop.context->insert(client);
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->setBrand(QStringLiteral("audi"));
        client->appendVehicle(vehicle);
        auto job = std::make_shared<Job>();
        job->setDate(workshop.clock.now());
        job->setPrice(250);
        vehicle->appendJob(job);
        QTRY_COMPARE(view.refreshCount(), before + 1);
        QCoreApplication::processEvents();
        QCOMPARE(view.refreshCount(), before + 1);
        QCOMPARE(tile(view, 1), QStringLiteral("1"));
        QCOMPARE(tile(view, 3), QStringLiteral("1"));
        QCOMPARE(tile(view, 5), Format::euro(250));
        QCOMPARE(tile(view, 7), Format::euro(250));
        const auto* brands = view.findChild<QWidget*>(QStringLiteral("topBrands"));
        QCOMPARE(brands->findChild<QLabel*>(QStringLiteral("rowLabel"))->text(), QStringLiteral("Audi"));

        view.hide();
        job->setPrice(300);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(view.refreshCount(), before + 1);
        view.show();
        QTRY_COMPARE(view.refreshCount(), before + 2);
        QCOMPARE(tile(view, 5), Format::euro(300));
    }
};

QTEST_MAIN(tst_DashboardView)
#include "tst_DashboardView.moc"
