#include "Desks.h"
#include "FakeServer.h"
#include "Workshop.h"

#include "model/Client.h"
#include "model/ModelContext.h"
#include "shell/AccountScope.h"
#include "sync/SyncEngine.h"

#include <QTimer>

#include <chrono>
#include <optional>

using namespace Desks;
using namespace std::chrono_literals;

namespace {

// A minute of the desk's plan lasts a second here: its pauses after refusals and its checks of the server alike.
constexpr auto minute = std::chrono::milliseconds(1000);
constexpr double timeScale = 1.0 / 60;
constexpr int outageMinutes = 3;

const QString firstName = QStringLiteral("Noor");
const QString lastName = QStringLiteral("Claes");

// The requests of each minute of the plan from the start, in order.
QList<int> perMinute(const QList<FakeServer::Request>& log, std::chrono::steady_clock::time_point start)
{
    QList<int> counts(outageMinutes, 0);
    for (const FakeServer::Request& request : log) {
        const auto index = qsizetype((request.arrived - start) / minute);
        if (index >= counts.size())
            counts.resize(index + 1);
        if (index >= 0)
            ++counts[index];
    }
    return counts;
}

std::shared_ptr<Client> theClient(const Computer& computer)
{
    auto* scope = computer.window()->findChild<AccountScope*>();
    if (!scope || !scope->context())
        return nullptr;
    for (const auto& client : scope->context()->fetch<Client>()) {
        if (client->lastName() == lastName)
            return client;
    }
    return nullptr;
}

} // namespace

// The account server refuses every request with 503 for three minutes, asking for no pause or for none at all. The
// desk keeps to its plan: after the first minute it sends at most four requests a minute, checks of the server
// included, and a client made meanwhile reaches the account once, once it answers again.
class RefusingServer : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> m_server;

private slots:
    void aDeskKeepsToItsPlan_data()
    {
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QString>("email");
        QTest::newRow("Retry-After: 0") << QByteArray("0") << QStringLiteral("refus@example.be");
        QTest::newRow("no Retry-After") << QByteArray() << QStringLiteral("refus-muet@example.be");
    }

    void aDeskKeepsToItsPlan()
    {
        QFETCH(QByteArray, retryAfter);
        QFETCH(QString, email);
        // Each row's account is new to this home, and so is its library.
        m_server = std::make_unique<FakeServer>();
        FakeServer& server = *m_server;
        for (const QString& address : {QStringLiteral("refus@example.be"), email}) {
            if (!server.accountByEmail(address))
                server.addAccount(address, password);
        }
        FakeServer::Account& account = *server.accountByEmail(email);
        Computer desk;
        desk.timeScale = timeScale;
        QVERIFY(startSignedIn(desk, server.baseUrl(), email));
        SyncEngine* engine = engineOf(desk);
        QVERIFY(engine);
        QTRY_VERIFY_WITH_TIMEOUT(engine->lastSync().has_value() && !engine->isRunning(), 60000);

        FakeServer::Reply refusal
            = FakeServer::Reply::error(503, QStringLiteral("Service momentanément indisponible."));
        if (!retryAfter.isEmpty())
            refusal.headers.append({QByteArrayLiteral("Retry-After"), retryAfter});
        server.clearLog();
        server.injectEverywhere(FakeServer::Fault::answer(refusal));
        const auto start = std::chrono::steady_clock::now();
        // The requests logged from there on were answered.
        std::optional<qsizetype> answeredFrom;
        QTimer outage;
        outage.setSingleShot(true);
        outage.setTimerType(Qt::PreciseTimer);
        connect(&outage, &QTimer::timeout, &outage, [&] {
            server.clearFaults();
            answeredFrom = server.requests().size();
        });
        outage.start(minute * outageMinutes);

        addClient(firstName, lastName);
        QTRY_VERIFY(theClient(desk));
        const QString uuid = theClient(desk)->uuid();
        QVERIFY2(!answeredFrom, "the client was made after the outage");
        QTRY_VERIFY_WITH_TIMEOUT(answeredFrom && account.record(QStringLiteral("client"), uuid), 120000);
        QTRY_VERIFY(!engine->isRunning());

        const QList<FakeServer::Request> log = server.requests();
        const QList<int> counts = perMinute(log.first(*answeredFrom), start);
        qInfo().noquote() << "refused requests a minute:" << counts;
        for (qsizetype i = 1; i < counts.size(); ++i)
            QVERIFY2(counts.at(i) <= 4, qPrintable(QStringLiteral("minute %1: %2 requests").arg(i).arg(counts.at(i))));
        // The client went up once the server answered again, in one push.
        QVERIFY(*answeredFrom < log.size());
        int pushes = 0;
        for (const FakeServer::Request& request : log.sliced(*answeredFrom)) {
            if (request.method == "POST" && request.path == u"/api/app/sync" && request.body.contains(uuid.toLatin1()))
                ++pushes;
        }
        QCOMPARE(pushes, 1);
        desk.quit();
    }

    void cleanup()
    {
        if (QTest::currentTestFailed() && m_server) {
            for (const FakeServer::Request& request : m_server->requests())
                qInfo().noquote() << request.method << request.path;
        }
        m_server.reset();
    }
};

class NotUsed : public QObject {
    Q_OBJECT
};

MERVALON_E2E_MAIN(RefusingServer, NotUsed)

#include "tst_RefusingServer.moc"
