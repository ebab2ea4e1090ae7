/*
 * Runs a table of texts through ServerLink::openable and checks which ones come back as a URL. The
 * https rows with a valid host pass, plain http passes for the three loopback rows, and other
 * schemes, malformed links and empty text give no value. A returned URL must also match the strict
 * parse of the same text.
 */
#include "account/ServerLink.h"

#include <QTest>

class tst_ServerLink : public QObject {
    Q_OBJECT

private slots:
    void openable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");

        QTest::newRow("https") << QStringLiteral("https://mervalon.be/c/abc123") << true;
        QTest::newRow("https upper-case scheme") << QStringLiteral("HTTPS://mervalon.be/c/abc") << true;
        QTest::newRow("https with accented path") << QStringLiteral("https://mervalon.be/a/garage-été") << true;
        QTest::newRow("http to 127.0.0.1") << QStringLiteral("http://127.0.0.1:8080/c/abc") << true;
        QTest::newRow("http to localhost") << QStringLiteral("http://localhost:8080/c/abc") << true;
        QTest::newRow("http to ::1") << QStringLiteral("http://[::1]:8080/c/abc") << true;
        QTest::newRow("http elsewhere") << QStringLiteral("http://mervalon.be/c/abc") << false;
        // The host ends in the word localhost without being it, so a suffix comparison on the host
        // would wrongly accept this row.
        QTest::newRow("http to a name ending in localhost") << QStringLiteral("http://evil-localhost.be/") << false;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("https without host") << QStringLiteral("https:///c/abc") << false;
        QTest::newRow("space in host") << QStringLiteral("https://merv alon.be/") << false;
        QTest::newRow("not a link") << QStringLiteral("lien indisponible") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void openable()
    {
        QFETCH(QString, text);
        QFETCH(bool, opens);
        const std::optional<QUrl> url = ServerLink::openable(text);
        QCOMPARE(url.has_value(), opens);
        // The guard avoids dereferencing an empty optional. Both sides are percent-encoded, so
        // "été" is compared as %C3%A9t%C3%A9.
        if (opens)
            QCOMPARE(url->toString(QUrl::FullyEncoded), QUrl(text, QUrl::StrictMode).toString(QUrl::FullyEncoded));
    }
};

QTEST_GUILESS_MAIN(tst_ServerLink)
#include "tst_ServerLink.moc"
