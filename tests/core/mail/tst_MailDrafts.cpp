/*
 * Checks mail drafts from model to disk and back: a document or job goes into a temporary library,
 * MailDrafts turns it into a recipient, texts and PDF files, and the draft's onSent completion
 * writes the outcome back. Setup holds the library, clock and root folder of one run, so a test
 * can move the clock or close the library between drafting and sending. Whole bodies are compared
 * with what MailTemplates returns, which leaves the wording itself to that class's tests.
 */
#include "FixedClock.h"
#include "MailFixtures.h"
#include "TempLibrary.h"

#include "mail/MailDrafts.h"
#include "mail/MailTemplates.h"
#include "model/BillingDocument.h"
#include "print/DocumentPDF.h"
#include "print/JobSheetPDF.h"
#include "print/PowerCurvePDF.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace MailFixtures;

namespace {

// The permission bits of a path itself (a link is not followed).
int mode(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The mask drops the file type but keeps setuid, setgid and sticky, so a comparison with 0700
    // also fails when one of those is set. The -1 of a failed lstat can't equal a masked value.
    return int(info.st_mode & 07777);
}

bool isPdf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
}

// Every file under the folder, relative to it.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    return files;
}

// Built anew in each test run, so no record or folder carries over between rows. The environment
// holds the addresses of the library's context and of the clock, so a Setup has to outlive the
// drafts made from it.
struct Setup {
    TempLibrary library;
    QTemporaryDir root; // made 0700, as the user's runtime folder is
    FixedClock clock{QDateTime(QDate(2026, 5, 2), QTime(9, 15))};

    MailDrafts::Environment environment() { return {&library.context(), &clock, root.path()}; }

    // Returns the same shared object that goes into the context, so a test can still inspect it
    // after it is removed or the library is closed.
    std::shared_ptr<BillingDocument> stored(DocumentKind kind, const QString& number)
    {
        auto doc = document(kind, number);
        library.context().insert(doc);
        return doc;
    }
};

} // namespace

class TestMailDrafts : public QObject {
    Q_OBJECT

private slots:
    void aDocumentDraftCarriesItsPdfAndRecordsTheSending()
    {
        Setup s;
        auto doc = s.stored(DocumentKind::invoice, QStringLiteral("F/2026/7"));
        PartyInfo buyer = *doc->buyer();
        buyer.company = QStringLiteral("Lambert/Fils");
        doc->setBuyer(buyer);

        const FileResult<MailDraft> draft = MailDrafts::document(doc, s.environment());
        QVERIFY(draft);
        QCOMPARE(draft->to, QStringLiteral("marie@example.be"));
        const auto text
            = MailTemplates::document(*doc, *BillingSettings::current(s.library.context(), std::nullopt), std::nullopt);
        QCOMPARE(draft->subject, text.subject);
        QCOMPARE(draft->body, text.body);
        QCOMPARE(draft->attachments.size(), 1);
        const QString pdf = draft->attachments.first();
        // Each slash becomes a hyphen on disk: F/2026/7 gives F-2026-7 and Lambert/Fils gives
        // Lambert-Fils. defaultName keeps the slashes, so the replacement belongs to the drafting
        // step.
        QCOMPARE(QFileInfo(pdf).fileName(), QStringLiteral("F-2026-7 — Lambert-Fils.pdf"));
        QCOMPARE(DocumentPDF::defaultName(*doc), QStringLiteral("F/2026/7 — Lambert/Fils.pdf"));
        QVERIFY(isPdf(pdf));
        const QString folder = QFileInfo(pdf).absolutePath();
        // The layout is root, then envois, then one folder per draft named by an upper-case UUID,
        // then the PDF. QUuid::fromString returns a null UUID for text it cannot parse, hence the
        // isNull test.
        QCOMPARE(QFileInfo(folder).absolutePath(), QDir(s.root.path()).filePath(QStringLiteral("envois")));
        QVERIFY(QUuid::fromString(QFileInfo(folder).fileName()).isNull() == false);
        QCOMPARE(QFileInfo(folder).fileName(), QFileInfo(folder).fileName().toUpper());
        QCOMPARE(mode(folder), 0700);
        QCOMPARE(mode(QFileInfo(folder).absolutePath()), 0700);

        QVERIFY(!doc->sentAt());
        // The draft was made at 9:15 and the clock now says 9:30. Finding 9:30 in sentAt proves
        // that onSent reads the clock when it runs, not when the draft is built.
        s.clock.set(QDateTime(QDate(2026, 5, 2), QTime(9, 30)));
        draft->onSent(false); // handed to the mail program: counts as sent too
        QCOMPARE(doc->sentAt(), std::optional(QDateTime(QDate(2026, 5, 2), QTime(9, 30))));
    }

    void theSameDocumentTwiceGivesTwoFolders()
    {
        Setup s;
        auto doc = s.stored(DocumentKind::quote, QStringLiteral("D-1"));
        const auto first = MailDrafts::document(doc, s.environment(), QStringLiteral("https://example.be/q"));
        const auto second = MailDrafts::document(doc, s.environment());
        QVERIFY(first && second);
        QVERIFY(first->id != second->id);
        QVERIFY(first->body.contains(QStringLiteral("\nhttps://example.be/q\n")));
        // Both drafts use the same file name, so only the separate folders keep the second PDF
        // from replacing the first.
        QCOMPARE(QFileInfo(first->attachments.first()).fileName(), QFileInfo(second->attachments.first()).fileName());
        QVERIFY(QFileInfo(first->attachments.first()).absolutePath()
            != QFileInfo(second->attachments.first()).absolutePath());
        QVERIFY(QFile::exists(first->attachments.first()) && QFile::exists(second->attachments.first()));
    }

    void aCompletionFindsTheDocumentAgain()
    {
        Setup s;
        auto doc = s.stored(DocumentKind::invoice, QStringLiteral("F-1"));
        const auto draft = MailDrafts::document(doc, s.environment());
        QVERIFY(draft);
        // The test still holds the document, so a completion that wrote straight to the object
        // would show up in sentAt. It has to find the document in the context first and give up
        // when it is not there.
        s.library.context().remove(doc);
        draft->onSent(true); // the document is gone: nothing to record, nothing touched
        QVERIFY(!doc->sentAt());

        auto other = s.stored(DocumentKind::invoice, QStringLiteral("F-2"));
        const auto late = MailDrafts::document(other, s.environment());
        QVERIFY(late);
        s.library.close();
        late->onSent(true); // the library is closed: nothing happens
        QVERIFY(!other->sentAt());
    }

    void anUnusableRootGivesAnErrorAndNoDraft_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("open to others") << "0755";
        QTest::newRow("a link to a private folder") << "link";
        QTest::newRow("a file") << "file";
        QTest::newRow("empty") << "empty";
    }

    void anUnusableRootGivesAnErrorAndNoDraft()
    {
        QFETCH(QString, kind);
        Setup s;
        const QString root = s.root.filePath(QStringLiteral("root"));
        const QString privateFolder = s.root.filePath(QStringLiteral("private"));
        QVERIFY(QDir().mkdir(privateFolder));
        // The missing row takes none of these branches, so root stays a path with nothing at it.
        if (kind == u"0755") {
            QVERIFY(QDir().mkdir(root));
            QVERIFY(::chmod(QFile::encodeName(root).constData(), 0755) == 0);
        } else if (kind == u"link") {
            QVERIFY(QFile::link(privateFolder, root));
        } else if (kind == u"file") {
            QFile file(root);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        auto doc = s.stored(DocumentKind::invoice, QStringLiteral("F-1"));
        MailDrafts::Environment environment = s.environment();
        environment.temporaryRoot = kind == u"empty" ? QString() : root;
        if (kind == u"empty") {
            // An empty root in the environment is the runtime folder; the function itself takes none.
            const auto written = MailDrafts::temporaryPDF(
                QStringLiteral("x.pdf"), [](const QString&) { return FileResult<void>(); }, QString());
            QVERIFY(!written);
            QCOMPARE(written.error().code, FileError::Code::cannotCreateFolder);
            return;
        }
        const auto draft = MailDrafts::document(doc, environment);
        QVERIFY(!draft);
        QCOMPARE(draft.error().code, FileError::Code::cannotCreateFolder);
        QVERIFY(draft.error().message().startsWith(QStringLiteral("Impossible de créer le dossier")));
        QCOMPARE(filesUnder(s.root.path()).filter(QStringLiteral("envois")), QStringList());
        // In the link row, a draft that followed the link would create envois inside the target,
        // so that folder is checked too.
        QVERIFY(!QFileInfo::exists(QDir(privateFolder).filePath(QStringLiteral("envois"))));
    }

    void aFailedWriteKeepsTheFolderAndGivesTheError()
    {
        Setup s;
        QString seen;
        // The writer receives the full path chosen for it and fails at once. Its error must come
        // back unchanged, path included, and the folder made for it stays. The name a/b.pdf
        // arrives as a-b.pdf, so temporaryPDF itself replaces the slash.
        const auto written = MailDrafts::temporaryPDF(
            QStringLiteral("a/b.pdf"),
            [&seen](const QString& path) {
                seen = path;
                return FileResult<void>(FileError{FileError::Code::cannotWrite, path});
            },
            s.root.path());
        QVERIFY(!written);
        QCOMPARE(written.error(), (FileError{FileError::Code::cannotWrite, seen}));
        QCOMPARE(QFileInfo(seen).fileName(), QStringLiteral("a-b.pdf"));
        QVERIFY(QFileInfo(QFileInfo(seen).absolutePath()).isDir());
    }

    void theReminderLevelIsFixedWhenDrafting_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<qint64>("recorded");
        // The level is the count plus one, capped at three: 0 gives 1, 2 gives 3, and 3 stays at 3
        // with the same subject.
        QTest::newRow("first") << qint64(0) << "Rappel — facture F-9" << qint64(1);
        QTest::newRow("second") << qint64(1) << "Second rappel — facture F-9" << qint64(2);
        QTest::newRow("third") << qint64(2) << "Mise en demeure — facture F-9" << qint64(3);
        QTest::newRow("after the third") << qint64(3) << "Mise en demeure — facture F-9" << qint64(3);
    }

    void theReminderLevelIsFixedWhenDrafting()
    {
        QFETCH(qint64, count);
        QFETCH(QString, subject);
        QFETCH(qint64, recorded);
        Setup s;
        auto invoice = s.stored(DocumentKind::invoice, QStringLiteral("F-9"));
        invoice->setReminderCount(count);
        const auto draft = MailDrafts::reminder(invoice, s.environment());
        QVERIFY(draft);
        QCOMPARE(draft->subject, subject);
        QCOMPARE(draft->to, QStringLiteral("marie@example.be"));
        QCOMPARE(draft->attachments.size(), 1);
        QVERIFY(isPdf(draft->attachments.first()));
        invoice->setReminderCount(5); // changed meanwhile: the draft records its own level
        draft->onSent(true);
        // In the first row the count goes from 0 to 5 and ends at 1, not 6, because the completion
        // stores the level fixed at drafting instead of adding one.
        QCOMPARE(invoice->reminderCount(), recorded);
        QCOMPARE(invoice->lastReminderAt(), std::optional(s.clock.now()));
    }

    void aJobReportAttachesTheSheetThenTheCurve_data()
    {
        QTest::addColumn<bool>("torque");
        QTest::addColumn<bool>("withVehicle");
        QTest::addColumn<int>("attachments");
        // The curve needs both a vehicle and a tuned torque. Lacking either, the sheet goes alone
        // and the draft is still valid.
        QTest::newRow("with a curve") << true << true << 2;
        QTest::newRow("no tuned torque: no curve") << false << true << 1;
        QTest::newRow("no vehicle") << true << false << 1;
    }

    void aJobReportAttachesTheSheetThenTheCurve()
    {
        QFETCH(bool, torque);
        QFETCH(bool, withVehicle);
        QFETCH(int, attachments);
        Setup s;
        const JobScene scene = job(withVehicle);
        if (!torque)
            scene.job->setTunedNm(std::nullopt);
        s.library.context().insert(scene.job);
        const auto draft = MailDrafts::jobReport(scene.job, s.environment());
        QVERIFY(draft);
        // Without a vehicle the draft has an empty address instead of failing.
        QCOMPARE(draft->to, withVehicle ? QStringLiteral("jean@example.be") : QString());
        QCOMPARE(draft->attachments.size(), attachments);
        QCOMPARE(QFileInfo(draft->attachments.at(0)).fileName(), JobSheetPDF::defaultName(*scene.job));
        if (attachments == 2)
            QCOMPARE(QFileInfo(draft->attachments.at(1)).fileName(), PowerCurvePDF::defaultName(*scene.job));
        for (const QString& file : draft->attachments)
            QVERIFY(isPdf(file));
        const auto settings = BillingSettings::current(s.library.context(), std::nullopt);
        // Two attachments mean the curve went along, which is the flag the template takes, so the
        // text must announce exactly what is attached.
        QCOMPARE(draft->body, MailTemplates::jobReport(*scene.job, attachments == 2, *settings).body);
        QCOMPARE(draft->subject, MailTemplates::jobReport(*scene.job, attachments == 2, *settings).subject);
        const auto before = scene.job->date();
        draft->onSent(true);
        QCOMPARE(scene.job->date(), before);
    }

    void aPowerCurveDraftNeedsACurve()
    {
        Setup s;
        const JobScene scene = job();
        s.library.context().insert(scene.job);
        const auto draft = MailDrafts::powerCurve(scene.job, s.environment());
        // Two layers are tested: the outer result tells whether making the draft failed, the inner
        // value is empty when there is no curve to draw.
        QVERIFY(draft && draft.value());
        QCOMPARE(draft.value()->attachments.size(), 1);
        QCOMPARE(QFileInfo(draft.value()->attachments.first()).fileName(), PowerCurvePDF::defaultName(*scene.job));
        QCOMPARE(draft.value()->subject, QStringLiteral("Courbe de puissance — Volkswagen Golf"));
        QCOMPARE(draft.value()->to, QStringLiteral("jean@example.be"));

        // The first root already holds the files of the draft above, so a second, empty one is
        // needed to show that a draft without a curve creates nothing, not even envois.
        QTemporaryDir empty;
        scene.vehicle->setStockNm(std::nullopt);
        const auto none = MailDrafts::powerCurve(scene.job, {&s.library.context(), &s.clock, empty.path()});
        QVERIFY(none);
        QVERIFY(!none.value());
        QCOMPARE(QDir(empty.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
};

// These tests produce real PDFs, and Qt's font handling needs a GUI application object, which the
// guiless variant of this macro does not create.
QTEST_MAIN(TestMailDrafts)
#include "tst_MailDrafts.moc"
