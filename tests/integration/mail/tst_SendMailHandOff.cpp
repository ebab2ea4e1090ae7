#include "../../core/mail/MailFixtures.h"
#include "FakePanels.h"
#include "FakeWorkspace.h"
#include "FixedClock.h"
#include "SearchPath.h"
#include "TempLibrary.h"

#include "kit/Fonts.h"
#include "mail/MailDrafts.h"
#include "mail/MailHandOff.h"
#include "mail/SendMailSheet.h"
#include "model/BillingDocument.h"
#include "platform/PlatformWords.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>

namespace {

// Long past what a stand-in that ends takes to end, even on a busy machine.
constexpr int endsWithin = 120000;

// A program of that name in the folder, running the lines of shell given.
bool writeProgram(const QString& folder, const QString& name, const QByteArray& lines)
{
    QFile program(QDir(folder).filePath(name));
    if (!program.open(QIODevice::WriteOnly) || program.write("#!/bin/sh\n" + lines) < 0)
        return false;
    program.close();
    return program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// The composer handing an invoice's e-mail to the desktop through xdg-email stand-ins: only a message that a mail
// program took marks the invoice as sent; any other outcome keeps the sheet open and says so.
class TestSendMailHandOff : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(Fonts::load()); }

    void theStatusDecides_data()
    {
        QTest::addColumn<QByteArray>("xdgEmail"); // its lines; empty: there is none
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<bool>("sent");
        QTest::newRow("exits 0: taken") << QByteArray("exit 0\n") << endsWithin << true;
        QTest::newRow("exits 3: no desktop") << QByteArray("exit 3\n") << endsWithin << false;
        QTest::newRow("exits 4: no mail program") << QByteArray("exit 4\n") << endsWithin << false;
        QTest::newRow("missing, and nothing opens links") << QByteArray() << endsWithin << false;
        // A mail program in the foreground: xdg-email returns when it closes, here once the test lets it.
        QTest::newRow("still open past the limit: taken")
            << QByteArray("while [ ! -e \"$0.release\" ]; do /bin/sleep 0.05; done\n: > \"$0.ended\"\n") << 200 << true;
    }

    void theStatusDecides()
    {
        QFETCH(QByteArray, xdgEmail);
        QFETCH(int, limitMs);
        QFETCH(bool, sent);
        QTemporaryDir stubs;
        QTemporaryDir runtime; // made 0700, as the user's runtime folder is
        QVERIFY(stubs.isValid() && runtime.isValid());
        const QString program = stubs.filePath(QStringLiteral("xdg-email"));
        if (!xdgEmail.isEmpty())
            QVERIFY(writeProgram(stubs.path(), QStringLiteral("xdg-email"), xdgEmail));
        const SearchPath path(stubs.path());

        TempLibrary library;
        FixedClock clock{QDateTime(QDate(2026, 12, 17), QTime(10, 0))};
        auto invoice = MailFixtures::document(DocumentKind::invoice, QStringLiteral("F2026-0012"));
        library.context().insert(invoice);
        const FileResult<MailDraft> draft = MailDrafts::document(invoice, {&library.context(), &clock, runtime.path()});
        QVERIFY(draft);

        FakeWorkspace workspace;
        workspace.opens = false;
        FakePanels panels;
        DesktopMailHandOff handOff(workspace, std::chrono::milliseconds(limitMs));
        SendMailSheet sheet(draft.value(), {nullptr, nullptr, &library.context(), &handOff, &panels, &workspace});
        sheet.show();
        QTest::mouseClick(sheet.handOffButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.isHandingOff(), endsWithin);

        QCOMPARE(invoice->sentAt().has_value(), sent);
        QCOMPARE(sheet.isVisible(), !sent);
        QCOMPARE(sheet.result(), sent ? int(QDialog::Accepted) : 0);
        auto* otherWays = sheet.findChild<QWidget*>(QStringLiteral("otherWays"));
        QVERIFY(otherWays);
        QCOMPARE(otherWays->isVisible(), !sent);
        if (sent) {
            QVERIFY(!sheet.errorMessage());
            QCOMPARE(invoice->sentAt(), std::optional(clock.now()));
        } else {
            QCOMPARE(sheet.errorMessage(), std::optional(PlatformWords::text(PlatformWords::Word::mailRefused)));
            QVERIFY(sheet.findChild<QPushButton*>(QStringLiteral("saveAttachments"))->isVisible());
            QVERIFY(sheet.findChild<QPushButton*>(QStringLiteral("copyAddress"))->isVisible());
            QVERIFY(sheet.handOffButton()->isEnabled());
        }
        if (limitMs < endsWithin) {
            QVERIFY(!QFile::exists(program + QStringLiteral(".ended")));
            QFile release(program + QStringLiteral(".release"));
            QVERIFY(release.open(QIODevice::WriteOnly));
            release.close();
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(program + QStringLiteral(".ended")), endsWithin);
        }
    }
};

QTEST_MAIN(TestSendMailHandOff)
#include "tst_SendMailHandOff.moc"
