/*
 * Checks Keychain, and AuthStore on top of it, against a real Secret Service instead of a fake.
 * What Keychain writes is read back by secret-tool, a separate program, so an error made alike in
 * its saving and reading would still show. The tests share one item, the session token, which
 * init() removes before each of them. Keychain's calls end later, so each goes through Await
 * before the next step.
 */
#include "AccountFixture.h"
#include "Await.h"

#include "account/AuthStore.h"
#include "account/Keychain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// The token item as the desktop's Secret Service holds it, read with secret-tool; nothing when there is none.
std::optional<QString> lookUp()
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
        {QStringLiteral("lookup"), QStringLiteral("server"), Keychain::service, QStringLiteral("user"),
            Keychain::tokenAccount});
    // A tool that does not start, takes over ten seconds or exits with an error gives nothing, the
    // same as a missing item.
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// How many items the Secret Service holds for the service.
int itemCount()
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
        {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"), Keychain::service});
    tool.waitForFinished(10000);
    // The two streams are joined because secret-tool spreads an item's details over both. Each
    // item found prints its user attribute once, so counting that label counts items.
    return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError())
        .count(QStringLiteral("attribute.user = "));
}

} // namespace

// The session token in the real Secret Service (gnome-keyring in a private D-Bus session, started by the test's
// wrapper). Skipped where no such session can be started.
class TestKeychainSecretService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip here skips every test of the class. The wrapper reports a keyring it could not
        // start through the first variable.
        if (qEnvironmentVariable("MERVALON_SECRET_SERVICE") == u"unavailable"
            || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no D-Bus session with an unlocked keyring could be started");
        if (QStandardPaths::findExecutable(QStringLiteral("secret-tool")).isEmpty())
            QSKIP("secret-tool is not installed");
    }

    void init()
    {
        Keychain keychain;
        Await::done(keychain.remove(Keychain::tokenAccount));
        // Confirmed by secret-tool, so a token left by an earlier test or run cannot make a later
        // check pass.
        QVERIFY(!lookUp());
    }

    void readSaveReplaceDelete()
    {
        Keychain keychain;
        QVERIFY(!Await::result(keychain.read(Keychain::tokenAccount)));

        // Not plain ASCII on purpose: é takes two bytes in UTF-8 and ✓ takes three, so a wrong
        // encoding on either side changes the text.
        const QString token = QStringLiteral("jeton-été-✓-42");
        QVERIFY(Await::result(keychain.save(token, Keychain::tokenAccount)));
        QCOMPARE(lookUp(), token);
        QCOMPARE(Await::result(keychain.read(Keychain::tokenAccount)), token);

        QVERIFY(Await::result(keychain.save(QStringLiteral("second"), Keychain::tokenAccount)));
        QCOMPARE(Await::result(keychain.read(Keychain::tokenAccount)), QStringLiteral("second"));
        // Reading alone would not tell a replaced item from a second one beside it; the count
        // does.
        QCOMPARE(itemCount(), 1);

        Await::done(keychain.remove(Keychain::tokenAccount));
        // The second removal finds no item and must still end.
        Await::done(keychain.remove(Keychain::tokenAccount));
        QVERIFY(!lookUp());
        QVERIFY(!Await::result(keychain.read(Keychain::tokenAccount)));
    }

    void tokenLivesFromSignInToSignOut()
    {
        AccountFixture f;
        f.server.addAccount(QStringLiteral("atelier@example.be"), QStringLiteral("secret123"));
        Keychain keychain;
        AuthStore store(f.api(), &keychain, &f.settings);
        QVERIFY(Await::result(store.login(QStringLiteral("atelier@example.be"), QStringLiteral("secret123"))));
        QCOMPARE(store.phase(), AuthStore::Phase::signedIn);
        // Kept for the end of the test, when the keychain no longer has it but the server is still
        // asked about it.
        const std::optional<QString> stored = lookUp();
        QVERIFY(stored);
        QVERIFY(f.server.isValidToken(*stored));

        // A restart finds the session in the keychain.
        AuthStore restarted(f.api(), &keychain, &f.settings);
        Await::done(restarted.restore());
        QCOMPARE(restarted.phase(), AuthStore::Phase::signedIn);
        QVERIFY(!restarted.offline());

        // Signing out ends the session on both sides: the item leaves the keychain and the server
        // stops accepting the token.
        Await::done(restarted.signOut());
        QCOMPARE(restarted.phase(), AuthStore::Phase::signedOut);
        QVERIFY(!lookUp());
        QVERIFY(!f.server.isValidToken(*stored));
    }
};

QTEST_MAIN(TestKeychainSecretService)
#include "tst_KeychainSecretService.moc"
