/*
 * Runs UpdateCheck against a fake download server with a clock that the tests move by hand. A
 * check fetches the manifest, compares its build with the running one and keeps a newer version,
 * announcing it with a signal; later checks may replace that find but not remove it. The interval
 * passed to check decides whether a fetch happens at all, measured from the last check that began.
 * The final tests put AppUpdater on top, with callbacks in place of the user's answer and the
 * browser. Each check is awaited before its results are read.
 */
#include "Await.h"
#include "FakeServer.h"
#include "FixedClock.h"
#include "RecordingNetworkAccessManager.h"

#include "account/AppUpdater.h"
#include "account/UpdateCheck.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using Available = std::optional<UpdateCheck::Available>;

namespace {

const QString manifestPath = QStringLiteral("/downloads/mac-version.json");

// The maker's download site, played by the fake server: it answers the manifest it is given with its status.
struct Site {
    // The tests create the Site before the UpdateCheck that uses its network and clock, so these
    // are destroyed after it.
    FakeServer server;
    RecordingNetworkAccessManager network;
    FixedClock clock;
    QByteArray manifest;
    int status = 200;

    Site()
    {
        // The handler captures this and reads the manifest and status when a request arrives, so a
        // test can change the answer between two checks without a new route. It also means a Site
        // must stay where it was built. The path is escaped because the route is a regular
        // expression and the path contains a dot.
        server.route(
            "GET", QRegularExpression::escape(manifestPath),
            [this](const FakeServer::Request&, const QRegularExpressionMatch&, FakeServer::Account*) {
                return FakeServer::Reply::bytes(manifest, "application/json", status);
            },
            false);
    }

    QUrl address() const { return QUrl(server.baseUrl() + manifestPath); }
    // Replaces the body only; the status stays as last set.
    void serve(qint64 build, const QString& version, const QString& url)
    {
        manifest = QJsonDocument(QJsonObject{{"build", build}, {"version", version}, {"url", url}}).toJson();
    }
    // Counts from the server's log, so clearing the log starts the count again. Requests that a
    // fault drops are counted too.
    int fetches() const { return int(server.requests("GET", manifestPath).size()); }
};

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT

private slots:
    void buildNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("build");
        QTest::newRow("plain") << "57" << qint64(57);
        QTest::newRow("leading zeros") << "0058" << qint64(58);
        // Anything that is not purely digits gives 0, with no partial reading such as 1 or 57. A
        // running build of 0 is then older than every positive manifest build.
        QTest::newRow("dotted") << "1.2" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("spaces") << " 57" << qint64(0);
        QTest::newRow("letters") << "57b" << qint64(0);
        // One above the largest qint64 gives 0 instead of wrapping or clamping; the next row shows
        // that the largest value itself is kept.
        QTest::newRow("beyond 64 bits") << "9223372036854775808" << qint64(0);
        QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
    }

    void buildNumber()
    {
        QFETCH(QString, text);
        QFETCH(qint64, build);
        QCOMPARE(UpdateCheck::buildNumber(text), build);
    }

    void manifestAddressIsTheDownloadSite()
    {
        const QUrl address = UpdateCheck::manifestAddress();
        QCOMPARE(address.scheme(), QStringLiteral("https"));
        // Ties the real address to the path the fake server answers, so the other tests exercise
        // the same path.
        QCOMPARE(address.path(), manifestPath);
    }

    void manifest_data()
    {
        QTest::addColumn<QString>("runningBuild");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Available>("available");

        const QString page = QStringLiteral("https://www.example.com/telecharger");
        const Available update = UpdateCheck::Available{QStringLiteral("2.4"), QUrl(page)};
        // Takes JSON values instead of typed arguments so that rows can pass a wrong type. An
        // Undefined url stands for a manifest without that key.
        const auto manifest = [&](const QJsonValue& build, const QJsonValue& url) {
            QJsonObject object{{"build", build}, {"version", "2.4"}, {"url", url}};
            if (url.isUndefined())
                object.remove(QStringLiteral("url"));
            return QJsonDocument(object).toJson();
        };
        QTest::newRow("newer build") << "57" << 200 << manifest(58, page) << update;
        QTest::newRow("same build") << "57" << 200 << manifest(57, page) << Available();
        QTest::newRow("older build") << "57" << 200 << manifest(12, page) << Available();
        // "1.2" reads as build 0, so manifest build 1 is newer. In the next row 0 is not above 0:
        // the comparison is strict.
        QTest::newRow("running build not an integer counts as 0") << "1.2" << 200 << manifest(1, page) << update;
        QTest::newRow("manifest build 0 against build 0") << "1.2" << 200 << manifest(0, page) << Available();
        // The HTTP status does not decide anything: a valid manifest counts even when it comes
        // with 404 or 500.
        QTest::newRow("404 with a valid manifest") << "57" << 404 << manifest(58, page) << update;
        QTest::newRow("500 with a valid manifest") << "57" << 500 << manifest(58, page) << update;
        QTest::newRow("other keys ignored") << "57" << 200
                                            << QByteArray("{\"build\":58,\"version\":\"2.4\",\"url\":\""
                                                   + page.toLatin1() + "\",\"notes\":\"Corrections\"}")
                                            << update;
        QTest::newRow("build as text") << "57" << 200 << manifest("58", page) << Available();
        QTest::newRow("build with a fraction") << "57" << 200 << manifest(58.5, page) << Available();
        QTest::newRow("no url") << "57" << 200 << manifest(58, QJsonValue::Undefined) << Available();
        QTest::newRow("empty url") << "57" << 200 << manifest(58, "") << Available();
        QTest::newRow("url that is no address") << "57" << 200 << manifest(58, "pas une adresse") << Available();
        QTest::newRow("url that is no web page")
            << "57" << 200 << manifest(58, "file:///usr/bin/mervalon") << Available();
        QTest::newRow("no version") << "57" << 200 << QByteArray("{\"build\":58,\"url\":\"https://example.com\"}")
                                    << Available();
        // Padding with trailing spaces keeps the JSON valid while bringing the body to exactly the
        // limit. The next row has one byte more, so only the size can explain its different
        // result.
        QTest::newRow("manifest at its ceiling")
            << "57" << 200 << manifest(58, page).leftJustified(UpdateCheck::manifestBodyLimit, ' ') << update;
        QTest::newRow("manifest above its ceiling")
            << "57" << 200 << manifest(58, page).leftJustified(UpdateCheck::manifestBodyLimit + 1, ' ') << Available();
        QTest::newRow("not JSON") << "57" << 200 << QByteArray("<html>Introuvable</html>") << Available();
        QTest::newRow("empty body") << "57" << 404 << QByteArray() << Available();
    }

    void manifest()
    {
        QFETCH(QString, runningBuild);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(Available, available);
        Site site;
        site.status = status;
        site.manifest = body;
        UpdateCheck check(&site.network, site.clock, site.address(), runningBuild);
        // Connected before the check so that no signal is missed. One is expected for a find and
        // none otherwise.
        QSignalSpy changed(&check, &UpdateCheck::availableChanged);

        Await::done(check.check(0));

        QCOMPARE(site.fetches(), 1);
        QCOMPARE(check.available(), available);
        QCOMPARE(changed.count(), available ? 1 : 0);
    }

    void requestIsPlain()
    {
        Site site;
        site.serve(58, QStringLiteral("2.4"), QStringLiteral("https://example.com"));
        UpdateCheck check(&site.network, site.clock, site.address(), QStringLiteral("57"));
        Await::done(check.check(0));

        // Looks at the request as handed to the network manager, since the timeout and cache
        // setting never reach the server.
        QCOMPARE(site.network.sent().size(), 1);
        const QNetworkRequest& sent = site.network.sent().constFirst();
        QCOMPARE(sent.url(), site.address());
        QCOMPARE(sent.transferTimeout(), 60000);
        // Always going to the network keeps a cached manifest from hiding a new build.
        QCOMPARE(
            sent.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(), int(QNetworkRequest::AlwaysNetwork));
        // Covers only headers set on the request itself; those the network layer adds on its own
        // do not appear in this list.
        QVERIFY(sent.rawHeaderList().isEmpty());
        QVERIFY(!site.server.lastRequest().hasHeader("Authorization"));
    }

    void defaultBuildIsTheBuildNumberOfThisBuild()
    {
        Site site;
        // The two checks pin the default exactly: the same build must not be offered, so the
        // default is not lower, and one build more must be, so it is not higher.
        const qint64 running = UpdateCheck::buildNumber(QStringLiteral(MERVALON_BUILD_NUMBER));
        site.serve(running, QStringLiteral("même"), QStringLiteral("https://example.com"));
        UpdateCheck check(&site.network, site.clock, site.address());
        Await::done(check.check(0));
        QVERIFY(!check.available());

        site.serve(running + 1, QStringLiteral("suivante"), QStringLiteral("https://example.com"));
        Await::done(check.check(0));
        QVERIFY(check.available());
    }

    // What was found stays until a newer build replaces it, whatever later checks find.
    void availableIsNeverCleared()
    {
        Site site;
        UpdateCheck check(&site.network, site.clock, site.address(), QStringLiteral("57"));
        QSignalSpy changed(&check, &UpdateCheck::availableChanged);
        const UpdateCheck::Available first{QStringLiteral("2.4"), QUrl(QStringLiteral("https://example.com/2.4"))};

        site.serve(58, first.version, first.url.toString());
        Await::done(check.check(0));
        QCOMPARE(check.available(), first);

        // Four later checks find nothing new: the running build itself, a manifest without keys, a
        // dropped connection, and the same version 58 again. The first find must survive them all,
        // with no second signal.
        site.serve(57, QStringLiteral("2.3"), QStringLiteral("https://example.com/2.3"));
        Await::done(check.check(0));
        site.manifest = "{}";
        Await::done(check.check(0));
        site.server.inject("GET", manifestPath, FakeServer::Fault::drop(), -1);
        Await::done(check.check(0));
        site.server.clearFaults();
        site.serve(58, first.version, first.url.toString());
        Await::done(check.check(0));
        QCOMPARE(check.available(), first);
        QCOMPARE(changed.count(), 1);

        // Build 60 is above the 58 already found, so it replaces it and signals once more.
        site.serve(60, QStringLiteral("2.6"), QStringLiteral("https://example.com/2.6"));
        Await::done(check.check(0));
        QCOMPARE(check.available()->version, QStringLiteral("2.6"));
        QCOMPARE(changed.count(), 2);
    }

    void throttle()
    {
        Site site;
        site.serve(58, QStringLiteral("2.4"), QStringLiteral("https://example.com"));
        UpdateCheck check(&site.network, site.clock, site.address(), QStringLiteral("57"));

        Await::done(check.check(120)); // the first check always passes
        QCOMPARE(site.fetches(), 1);
        site.clock.advanceSeconds(10);
        Await::done(check.check(120));
        QCOMPARE(site.fetches(), 1);
        // An interval of 0 fetches at once and also restarts the throttle, which the next step
        // relies on.
        Await::done(check.check(0));
        QCOMPARE(site.fetches(), 2);

        // The throttle counts from the last check that began: 120 seconds after it, not before.
        site.clock.advanceSeconds(119);
        // 129 seconds have passed since the first check but 119 since the second, so no fetch
        // proves that the second one counts. This refused check must not restart the count, or the
        // one a second later would be refused too.
        Await::done(check.check(120));
        QCOMPARE(site.fetches(), 2);
        site.clock.advanceSeconds(1);
        Await::done(check.check(120));
        QCOMPARE(site.fetches(), 3);
    }

    void failedCheckCountsForTheThrottle()
    {
        Site site;
        site.server.inject("GET", manifestPath, FakeServer::Fault::drop(), -1);
        UpdateCheck check(&site.network, site.clock, site.address(), QStringLiteral("57"));
        Await::done(check.check(0));
        // A lower bound, because the network layer may repeat a request whose connection was
        // dropped.
        QVERIFY(site.fetches() >= 1);
        QVERIFY(!check.available());

        site.server.clearFaults();
        // Without this the dropped request would still be counted below, where no fetch is
        // expected.
        site.server.clearLog();
        site.clock.advanceSeconds(10);
        Await::done(check.check(120));
        QCOMPARE(site.fetches(), 0);
    }

    // A clock earlier than the last check blocks even an interval of 0. The refused check at -3600
    // seconds must not be recorded, or the one at -1 second would count as 3599 seconds later and
    // fetch. Back at the exact moment of the last check, zero seconds have passed and an interval
    // of 0 is met.
    void clockSetBack()
    {
        Site site;
        site.serve(58, QStringLiteral("2.4"), QStringLiteral("https://example.com"));
        UpdateCheck check(&site.network, site.clock, site.address(), QStringLiteral("57"));
        const QDateTime checked = site.clock.now();
        Await::done(check.check(0));
        QCOMPARE(site.fetches(), 1);

        site.clock.set(checked.addSecs(-3600));
        Await::done(check.check(0));
        site.clock.set(checked.addSecs(-1));
        Await::done(check.check(0));
        QCOMPARE(site.fetches(), 1);

        site.clock.set(checked);
        Await::done(check.check(0));
        QCOMPARE(site.fetches(), 2);
    }

    // ---- The user's check for updates

    void userCheck_data()
    {
        QTest::addColumn<qint64>("build");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("opened");
        QTest::newRow("newer build, accepted") << qint64(58) << true << true << true;
        QTest::newRow("newer build, declined") << qint64(58) << false << true << false;
        QTest::newRow("no newer build") << qint64(57) << true << false << false;
    }

    void userCheck()
    {
        QFETCH(qint64, build);
        QFETCH(bool, accept);
        QFETCH(bool, offered);
        QFETCH(bool, opened);
        Site site;
        site.serve(build, QStringLiteral("2.4"), QStringLiteral("https://example.com/2.4"));
        UpdateCheck check(&site.network, site.clock, site.address(), QStringLiteral("57"));
        // Captured by reference in the callback, so it is declared before the updater and outlives
        // it.
        QList<QUrl> openedLinks;
        AppUpdater updater(check, [&](const QUrl& url) { openedLinks.append(url); });
        // A throttled check of the main window just ran; the user's check still fetches at once.
        Await::done(check.check(120));
        // Removes the first check's request, so the count below covers only the user's check.
        site.server.clearLog();

        QList<UpdateCheck::Available> offers;
        // A coroutine lambda keeps its captures in the closure and not in the coroutine's frame,
        // so the closure must live until the coroutine ends. Waiting inside the same statement
        // ensures this for the temporary.
        Await::done(updater.checkForUpdates([&](UpdateCheck::Available available) -> QCoro::Task<bool> {
            offers.append(available);
            co_return accept;
        }));

        QCOMPARE(site.fetches(), 1);
        QCOMPARE(offers.size(), offered ? 1 : 0);
        if (offered)
            QCOMPARE(offers.constFirst().version, QStringLiteral("2.4"));
        // The link is opened only after an offer was accepted; a declined offer or no newer build
        // leaves the list empty.
        QCOMPARE(openedLinks, opened ? QList<QUrl>{QUrl(QStringLiteral("https://example.com/2.4"))} : QList<QUrl>());
    }

    // The user's own fetch is dropped here, yet the version found earlier is still offered, and
    // accepting it opens its link.
    void userCheckOffersWhatAnEarlierCheckFound()
    {
        Site site;
        site.serve(58, QStringLiteral("2.4"), QStringLiteral("https://example.com/2.4"));
        UpdateCheck check(&site.network, site.clock, site.address(), QStringLiteral("57"));
        Await::done(check.check(0));
        site.server.inject("GET", manifestPath, FakeServer::Fault::drop(), -1);

        QList<QUrl> openedLinks;
        AppUpdater updater(check, [&](const QUrl& url) { openedLinks.append(url); });
        Await::done(updater.checkForUpdates([](UpdateCheck::Available) -> QCoro::Task<bool> { co_return true; }));
        QCOMPARE(openedLinks, QList<QUrl>{QUrl(QStringLiteral("https://example.com/2.4"))});
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_UpdateCheck.moc"
