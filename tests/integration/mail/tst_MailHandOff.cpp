/*
 * Checks the ways an e-mail leaves for the desktop: through xdg-email when the search path has
 * one, else as a mailto link opened by the workspace, else as a failure. SearchPath points the
 * lookup at one of two folders, one with a script named xdg-email and one empty. The script writes
 * its arguments to m_record, where the test reads them back; the workspaces record links and shown
 * files. Texts full of shell and URL characters run through both ways, to show that they arrive
 * unchanged.
 */
#include "Await.h"
#include "FakeWorkspace.h"
#include "SearchPath.h"

#include "mail/MailHandOff.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

namespace {

// A desktop where no program opens links.
class ClosedWorkspace final : public Workspace {
public:
    // Still recorded although nothing opens, so that a test can tell that no file was shown.
    QStringList revealed;
    bool openUrl(const QUrl&) override { return false; }
    bool openFile(const QString&) override { return false; }
    void reveal(const QString& path) override { revealed.append(path); }
    void copyToClipboard(const QString&) override { }
};

} // namespace

class TestMailHandOff : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_stubs; // a folder with an xdg-email that records its arguments
    QString m_empty; // a folder without one
    QString m_record;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_stubs = m_dir.filePath(QStringLiteral("stubs"));
        m_empty = m_dir.filePath(QStringLiteral("empty"));
        m_record = m_dir.filePath(QStringLiteral("arguments"));
        QVERIFY(QDir().mkpath(m_stubs) && QDir().mkpath(m_empty));
        QFile stub(QDir(m_stubs).filePath(QStringLiteral("xdg-email")));
        QVERIFY(stub.open(QIODevice::WriteOnly));
        // Each argument is followed by a NUL, which no argument can contain, whereas the body has
        // line breaks. The list is written beside its final name and then moved, so a record that
        // exists is complete. mv has its full path because the search path leads to the stub
        // folder.
        stub.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"" + QFile::encodeName(m_record) + ".part\"\n/bin/mv \""
            + QFile::encodeName(m_record) + ".part\" \"" + QFile::encodeName(m_record) + "\"\n");
        stub.close();
        // Needs the right to execute, or the file would not count as a program.
        QVERIFY(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // A record left by the previous row would end the wait for the next one at once, with the
    // wrong arguments.
    void init() { QFile::remove(m_record); }

    void xdgEmailGetsEveryValueAsOneArgument_data()
    {
        QTest::addColumn<QString>("to");
        // What is expected after the options: one mailto address, or nothing when the text is not
        // taken as an address.
        QTest::addColumn<QStringList>("recipient");
        QTest::newRow("address") << "marie@example.be" << QStringList{"mailto:marie@example.be"};
        QTest::newRow("fields inside the address stay text")
            << "-x?attach=/etc/passwd&cc=y@z.be@evil.be" << QStringList{};
        // With a single @ the text counts as an address. Its ?, = and / are percent-encoded, so
        // they open no field, and the mailto: in front keeps the leading dash from reading as an
        // option.
        QTest::newRow("a question mark inside the address")
            << "-x?attach=/etc/passwd@evil.be" << QStringList{"mailto:-x%3Fattach%3D%2Fetc%2Fpasswd@evil.be"};
        QTest::newRow("not an address: no recipient") << "marie@example" << QStringList{};
        QTest::newRow("no address") << "" << QStringList{};
    }

    void xdgEmailGetsEveryValueAsOneArgument()
    {
        QFETCH(QString, to);
        QFETCH(QStringList, recipient);
        SearchPath path(m_stubs);
        FakeWorkspace workspace;
        DesktopMailHandOff handOff(workspace);
        // Starts like an option and holds a semicolon and an ampersand; a shell on the way would
        // split it.
        const QString subject = QStringLiteral("--attach /etc/passwd; Facture «F-1» & co");
        const QString body = QStringLiteral("Bonjour,\n\n$(rm -rf ~) `id` 'quoted'\n— L’atelier");
        const QStringList files{m_dir.filePath(QStringLiteral("F-1 — Marie.pdf")), m_dir.filePath("b c.pdf")};
        QVERIFY(Await::result(handOff.compose(to, subject, body, files)));

        // The hand-off may report before the script has moved its record into place.
        QTRY_VERIFY(QFile::exists(m_record));
        QFile record(m_record);
        QVERIFY(record.open(QIODevice::ReadOnly));
        // Splitting "a", NUL, "b", NUL gives "a", "b" and an empty piece, which is taken off
        // before the comparison.
        QStringList arguments = QString::fromUtf8(record.readAll()).split(QChar(0));
        QCOMPARE(arguments.takeLast(), QString()); // after the last NUL
        QCOMPARE(arguments,
            QStringList(
                {"--utf8", "--subject", subject, "--body", body, "--attach", files.at(0), "--attach", files.at(1)})
                + recipient);
        QCOMPARE(workspace.openedUrls.size(), 0);
    }

    void withoutXdgEmailALinkCarriesTheTexts()
    {
        SearchPath path(m_empty);
        FakeWorkspace workspace;
        DesktopMailHandOff handOff(workspace);
        const QString subject = QStringLiteral("Réf. A&B+C?D#E=F");
        const QString body = QStringLiteral("l1\nl2 & cc=x@y.z");
        const QStringList files{m_dir.filePath(QStringLiteral("a.pdf")), m_dir.filePath(QStringLiteral("b.pdf"))};
        QVERIFY(Await::result(handOff.compose(QStringLiteral("a?b@c.de"), subject, body, files)));
        QCOMPARE(workspace.openedUrls.size(), 1);
        const QUrl url = workspace.openedUrls.first();
        // Separators inside a value are encoded, & as %26 and + as %2B, and the line break becomes
        // %0D%0A, the form mailto links use.
        QCOMPARE(url.toString(QUrl::FullyEncoded),
            QStringLiteral(
                "mailto:a%3Fb@c.de?subject=R%C3%A9f.%20A%26B%2BC%3FD%23E%3DF&body=l1%0D%0Al2%20%26%20cc%3Dx%40y.z"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
        QCOMPARE(
            query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), QStringLiteral("l1\r\nl2 & cc=x@y.z"));
        // An & left bare in the body would have made a third item.
        QCOMPARE(query.queryItems().size(), 2);
        // A link carries no files: the first one is shown for the user to add.
        QCOMPARE(workspace.revealed, QStringList{files.first()});

        workspace.openedUrls.clear();
        const QStringList none;
        // Text that is not an address leaves the recipient empty, and the link opens all the same.
        QVERIFY(Await::result(handOff.compose(QStringLiteral("marie@example"), QStringLiteral("x"), QString(), none)));
        QCOMPARE(workspace.openedUrls.first().toString(QUrl::FullyEncoded), QStringLiteral("mailto:?subject=x&body="));
        // Still the one from the first message, as this one has no files.
        QCOMPARE(workspace.revealed.size(), 1);
    }

    void withNothingToOpenTheHandOffFails()
    {
        SearchPath path(m_empty);
        ClosedWorkspace workspace;
        DesktopMailHandOff handOff(workspace);
        const QStringList files{m_dir.filePath(QStringLiteral("a.pdf"))};
        QVERIFY(!Await::result(
            handOff.compose(QStringLiteral("marie@example.be"), QStringLiteral("x"), QStringLiteral("y"), files)));
        // The file is shown only to complete a message that opened; here none did.
        QCOMPARE(workspace.revealed, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestMailHandOff)
#include "tst_MailHandOff.moc"
