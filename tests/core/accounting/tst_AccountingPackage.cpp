/*
 * Runs accounting exports against temporary libraries and checks the resulting zip with outside
 * readers: python3's zipfile, unzip, and for PDFs pdftotext and a validation script. A test fills
 * a library, then calls write directly or exportFile through fake panels, a fake workspace and a
 * fixed clock, and compares entry names, modes, hashes or contents with what it expects. The PDF
 * and electronic invoice producers are passed in as functions, so a test can use tiny fakes, make
 * one fail, or hold the worker at a chosen moment. Several failure tests first put a file at the
 * destination and check that it survives.
 */
#include "../billing/PeppolFixture.h"
#include "AccountingFixture.h"
#include "Await.h"
#include "FakePanels.h"
#include "FakeWorkspace.h"
#include "FixedClock.h"
#include "TempLibrary.h"

#include "accounting/AccountingCSV.h"
#include "accounting/AccountingExport.h"
#include "library/FileStore.h"
#include "model/Client.h"
#include "platform/SafePath.h"
#include "print/DocumentPDF.h"
#include "sync/SyncPayloads.h"

#include <QCoroTask>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <future>

using namespace AccountingExport;
using F = FiguresFixture;

namespace {

// One entry of an archive as python3's zipfile reads it.
struct Entry {
    // Full path inside the archive; a folder's name ends with "/", which the mode check relies on.
    QString name;
    bool utf8 = false; // flag 0x800
    QString mode; // Unix mode, octal
    // Lowercase hex digest of the uncompressed content, comparable with the receiptSha256 an
    // expense records.
    QString sha256;
    // At most 16 of them, so the text "%PDF-1.4 2026-002" is seen as "%PDF-1.4 2026-00".
    QByteArray head; // first bytes
};

// Lets Python read the whole archive and print one tab-separated line per entry, then parses those
// lines. The archive's own order is kept, so tests can check order as well as presence. An empty
// list means Python failed, and a comparison with expected names then fails too.
QList<Entry> entries(const QString& zip)
{
    QProcess python;
    // The Unix mode sits in the upper 16 bits of external_attr, hence the shift. oct() gives
    // "0o100644" and [2:] drops the "0o" prefix, leaving "100644". Reading each entry also makes
    // zipfile verify its CRC.
    python.start(QStringLiteral("python3"),
        {QStringLiteral("-c"),
            QStringLiteral("import hashlib,sys,zipfile\n"
                           "z=zipfile.ZipFile(sys.argv[1])\n"
                           "for i in z.infolist():\n"
                           "    d=z.read(i)\n"
                           "    print('\\t'.join([i.filename, str(i.flag_bits & 0x800), oct(i.external_attr >> 16)[2:],"
                           " hashlib.sha256(d).hexdigest(), d[:16].hex()]))\n"),
            zip});
    // waitForFinished is false on a timeout and also when python3 could not be started; a non-zero
    // exit code covers a script that raised an exception, such as on a malformed zip.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning().noquote() << python.readAllStandardError();
        return {};
    }
    QList<Entry> found;
    // Newlines separate entries and tabs separate fields, so this only works for entry names that
    // contain neither.
    for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u'\t');
        // The flag field prints as "0" or "2048" (0x800). A folder has no content, so its last
        // field is empty; split keeps empty fields by default, which is why parts[4] still exists.
        found.append(
            Entry{parts[0], parts[1] != u"0"_qs, parts[2], parts[3], QByteArray::fromHex(parts[4].toLatin1())});
    }
    return found;
}

// Keeps the archive order, so comparing the result with a list also checks that order.
QStringList names(const QList<Entry>& list)
{
    QStringList result;
    for (const Entry& entry : list)
        result << entry.name;
    return result;
}

// Returns the first exact match. Callers that dereference the result directly have already
// compared the full list of names, or took the name from the archive itself.
std::optional<Entry> find(const QList<Entry>& list, const QString& name)
{
    for (const Entry& entry : list)
        if (entry.name == name)
            return entry;
    return std::nullopt;
}

// unzip -t decompresses every entry and checks its CRC without writing files. execute returns a
// negative value when unzip cannot start or crashes, so that counts as a failure as well.
bool unzipTests(const QString& zip)
{
    return QProcess::execute(QStringLiteral("unzip"), {QStringLiteral("-tq"), zip}) == 0;
}

// unzip -p sends the raw bytes of one entry to standard output, with no conversion. A name that is
// not in the archive gives empty bytes, so a content check on it fails.
QByteArray unzipped(const QString& zip, const QString& name)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, name});
    unzip.waitForFinished(60000);
    return unzip.readAllStandardOutput();
}

// The marker text keeps a file that cannot be opened distinct from one that is empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// PDFs of a few bytes named after the number, "/" included; a producer told to fail fails at its second document.
// Each writing notes the thread it ran on.
PdfProducer fakePdf(int failAt = -1, std::shared_ptr<QSet<QThread*>> threads = nullptr)
{
    // Shared by all writings of one producer, so it counts documents over the whole export. It
    // starts at 0 and is incremented before the comparison, so the default failAt of -1 is never
    // reached.
    auto count = std::make_shared<std::atomic<int>>(0);
    return PdfProducer{
        [](const BillingDocument& document) { return document.number().value_or(QString()) + u".pdf"_qs; },
        [count, failAt, threads](
            const BillingDocument& document, const std::shared_ptr<const BillingDocument>&) -> PdfWriting {
            // The number is copied while the document is being prepared, so the writing, which may
            // run on another thread, never touches the document.
            return [count, failAt, threads, number = document.number().value_or(QString())](
                       const QString& path) -> FileResult<void> {
                // The set has no lock of its own, so a test must read it only after the export has
                // finished.
                if (threads)
                    threads->insert(QThread::currentThread());
                // With failAt 2 the first document is written and the second returns an error
                // before creating its file. The path goes into the error, which lets a test see
                // which file was being written.
                if (++*count == failAt)
                    return FileError{FileError::Code::cannotWrite, path};
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly))
                    return FileError{FileError::Code::cannotWrite, path};
                file.write("%PDF-1.4 " + number.toUtf8());
                return {};
            };
        }};
}

// UBL for invoices only: credit notes are refused.
std::optional<QString> fakeUbl(const BillingDocument& document)
{
    // nullopt means "no electronic invoice for this document" and not an error: the export goes on
    // without an XML entry for it.
    if (document.kind() == DocumentKind::credit)
        return std::nullopt;
    return u"<Invoice>"_qs + document.number().value_or(QString()) + u"</Invoice>"_qs;
}

// The aged balance is named after this date in local time, "2026-04-02". Taking the day from UTC
// would give 2026-04-01 where local time is ahead of UTC, and the expected names would no longer
// match.
const QDateTime exportMoment = QDateTime(QDate(2026, 4, 2), QTime(0, 30)); // still 1 April in UTC

} // namespace

// Qt Test runs the private slots as tests; the helpers above them are plain methods so that they
// are not run. Each test builds its own TempLibrary, so only the default locale is shared between
// them.
class TestAccountingPackage : public QObject {
    Q_OBJECT

private:
    // An expense in the library, with a stored receipt of those bytes when receiptName is not empty.
    std::shared_ptr<Expense> expense(TempLibrary& library, const QDateTime& date, const QString& supplier,
        const QString& reference, const QString& receiptName = QString(), const QByteArray& bytes = QByteArray())
    {
        auto made = F::madeExpense(date, supplier);
        made->setReference(reference);
        library.context().insert(made);
        if (!receiptName.isEmpty()) {
            // A failed attachment is only logged and the expense is still returned, so a test that
            // depends on the receipt should check it, as quarterPackage does with hasReceipt.
            const FileResult<void> attached
                = FileStore::attachReceipt(library.source(receiptName, bytes), *made, library.files());
            if (!attached)
                qWarning().noquote() << attached.error().message();
        }
        return made;
    }

    // The zip goes into the library's own folder, which lets the failure tests list that folder to
    // see whether an export left another file behind.
    QString destination(TempLibrary& library, const QString& name = u"export.zip"_qs)
    {
        return library.path() + u'/' + name;
    }

private slots:
    // The default locale is global to the process. Setting it here makes text formatted through
    // QLocale() follow Belgian French on any machine, and cleanupTestCase puts the C locale back.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("fr_BE"))); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    // A full quarter with five expenses, of which three receipts can be exported: the exact list
    // of entries is checked first, then their flags, modes and contents.
    void quarterPackage()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        for (const auto& document : AccountingFixture::documents())
            library.context().insert(document);
        const QDateTime feb10 = F::at(2026, 2, 10);
        // This expense and the next share date, supplier and reference, so both ask for
        // "2026-02-10 Bosch F-12-3.PDF". "/" and ":" become "-", the extension keeps its capitals,
        // and the second one gets " (2)".
        auto first = expense(library, feb10, u"Bosch"_qs, u"F/12:3"_qs, u"scan.PDF"_qs, QByteArray(300000, 'a'));
        auto second = expense(library, feb10, u"Bosch"_qs, u"F/12:3"_qs, u"other.PDF"_qs, "second receipt");
        auto missing = expense(library, F::at(2026, 2, 11), u"Gone"_qs, u"1"_qs, u"gone.pdf"_qs, "gone");
        auto hostile = expense(library, F::at(2026, 2, 12), u"Evil"_qs, u"2"_qs, u"evil.pdf"_qs, "evil");
        // Without a reference the name stops at the supplier. The trailing space is trimmed but
        // the leading one stays after the date, giving "2026-02-13  Ampère" with two spaces. Only
        // the last suffix of "a.b.jpeg" is taken as the extension.
        auto trimmed = expense(library, F::at(2026, 2, 13), u" Ampère "_qs, QString(), u"a.b.jpeg"_qs, "photo");
        QVERIFY(first->hasReceipt() && second->hasReceipt() && missing->hasReceipt() && hostile->hasReceipt());
        // The file is removed after it was attached, so the expense still claims a receipt that is
        // no longer on disk. The export is expected to leave it out and succeed.
        QVERIFY(QFile::remove(*SafePath::receiptFile(library.files(), missing->uuid(), missing->receiptName())));
        // Set directly on the expense after attaching, because this name would lead out of the
        // receipt's folder. The export must not follow it, yet the purchase journal still shows
        // it.
        hostile->setReceiptName(u"../../x"_qs);

        const QString zip = destination(library);
        const FileResult<void> written
            = write(AccountingFixture::quarter(), library.context(), zip, exportMoment, fakePdf(), fakeUbl);
        // The conditional avoids calling error() on a successful result, since the macro may
        // evaluate its message even when the check passes.
        QVERIFY2(written.ok(), written.ok() ? "" : qPrintable(written.error().message()));
        QVERIFY(unzipTests(zip));

        const QString root = u"Export comptable 2026-T1/"_qs;
        const QList<Entry> found = entries(zip);
        // Paths relative to the root folder, in archive order; the first item becomes the root
        // folder's own entry once the prefix is added. Each folder comes before its files, and the
        // PDFs come last although their folder is announced second.
        QStringList expected{QString(), u"PDF/"_qs, u"Journal des ventes 2026-T1.csv"_qs,
            u"Journal des achats 2026-T1.csv"_qs, u"Encaissements 2026-T1.csv"_qs,
            u"Balance âgée clients au 2026-04-02.csv"_qs, u"Récapitulatif TVA 2026-T1.csv"_qs,
            u"Relevé intracommunautaire 2026-T1.csv"_qs, u"Achats/"_qs, u"Achats/2026-02-10 Bosch F-12-3.PDF"_qs,
            u"Achats/2026-02-10 Bosch F-12-3 (2).PDF"_qs, u"Achats/2026-02-13  Ampère.jpeg"_qs, u"Peppol UBL/"_qs,
            u"Peppol UBL/2026-001 — Peppol UBL.xml"_qs, u"Peppol UBL/2026-003 — Peppol UBL.xml"_qs,
            u"Peppol UBL/2026-004 — Peppol UBL.xml"_qs, u"PDF/2026-001.pdf"_qs, u"PDF/2026-002.pdf"_qs,
            u"PDF/2026-003.pdf"_qs, u"PDF/2026-004.pdf"_qs};
        for (QString& name : expected)
            name.prepend(root);
        // List comparison is sensitive to order and count, so an extra or misplaced entry fails
        // here. It also guarantees that the find calls below have a value to dereference.
        QCOMPARE(names(found), expected);

        for (const Entry& entry : found) {
            // Expected on every entry, plain ASCII names included. Without this flag a reader may
            // decode "âgée" or "—" with a legacy code page.
            QVERIFY2(entry.utf8, qPrintable(entry.name));
            // 40755 is a folder open to all for reading and 100644 a regular file writable by its
            // owner.
            QCOMPARE(entry.mode, entry.name.endsWith(u'/') ? u"40755"_qs : u"100644"_qs);
        }
        // Comparing with the recorded hash proves that each numbered name leads to its own
        // receipt, and that the two same-named ones were not swapped.
        QCOMPARE(find(found, root + u"Achats/2026-02-10 Bosch F-12-3.PDF"_qs)->sha256, first->receiptSha256());
        QCOMPARE(find(found, root + u"Achats/2026-02-10 Bosch F-12-3 (2).PDF"_qs)->sha256, second->receiptSha256());
        QCOMPARE(find(found, root + u"Achats/2026-02-13  Ampère.jpeg"_qs)->sha256, trimmed->receiptSha256());
        QCOMPARE(find(found, root + u"Peppol UBL/2026-001 — Peppol UBL.xml"_qs)->head, QByteArray("<Invoice>2026-00"));
        QCOMPARE(find(found, root + u"PDF/2026-002.pdf"_qs)->head, QByteArray("%PDF-1.4 2026-00"));

        // The receipts left out are still listed in the purchase journal.
        const QString purchases = QString::fromUtf8(unzipped(zip, root + u"Journal des achats 2026-T1.csv"_qs));
        // The receipt name is the last column, so matching from the separator to the line break
        // pins the whole cell.
        QVERIFY(purchases.contains(u";gone.pdf\r\n"_qs));
        QVERIFY(purchases.contains(u";../../x\r\n"_qs));
        // All five expenses are counted, including the two whose receipts are absent from the
        // Achats folder.
        QVERIFY(purchases.contains(u"5 pièce(s)"_qs));
        QCOMPARE(
            unzipped(zip, root + u"Journal des ventes 2026-T1.csv"_qs), journalCSV(AccountingFixture::documents()));
    }

    // The rows show which entries depend on content: PDF/ is present even when empty, while
    // Achats/ is absent without receipts and Peppol UBL/ appears only when it has an invoice. The
    // aged balance carries the export date, not the period.
    void packageEntries_data()
    {
        QTest::addColumn<AccountingPeriod>("period");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty month") << AccountingPeriod{AccountingPeriod::Kind::month, F::at(2025, 7, 1)}
                                     << QStringList{u"Export comptable 2025-07/"_qs,
                                            u"Export comptable 2025-07/PDF/"_qs,
                                            u"Export comptable 2025-07/Journal des ventes 2025-07.csv"_qs,
                                            u"Export comptable 2025-07/Journal des achats 2025-07.csv"_qs,
                                            u"Export comptable 2025-07/Encaissements 2025-07.csv"_qs,
                                            u"Export comptable 2025-07/Balance âgée clients au 2026-04-02.csv"_qs,
                                            u"Export comptable 2025-07/Récapitulatif TVA 2025-07.csv"_qs};
        QTest::newRow("year without qualifying client")
            << AccountingPeriod{AccountingPeriod::Kind::year, F::at(2025, 1, 1)}
            << QStringList{u"Export comptable 2025/"_qs, u"Export comptable 2025/PDF/"_qs,
                   u"Export comptable 2025/Journal des ventes 2025.csv"_qs,
                   u"Export comptable 2025/Journal des achats 2025.csv"_qs,
                   u"Export comptable 2025/Encaissements 2025.csv"_qs,
                   u"Export comptable 2025/Balance âgée clients au 2026-04-02.csv"_qs,
                   u"Export comptable 2025/Récapitulatif TVA 2025.csv"_qs,
                   u"Export comptable 2025/Listing annuel clients assujettis 2025.csv"_qs,
                   u"Export comptable 2025/Peppol UBL/"_qs,
                   u"Export comptable 2025/Peppol UBL/2025-001 — Peppol UBL.xml"_qs,
                   u"Export comptable 2025/PDF/2025-001.pdf"_qs};
    }

    // The same library serves both rows. The empty month has neither documents nor expenses, and
    // the year must pick up only 2025-001.
    void packageEntries()
    {
        QFETCH(AccountingPeriod, period);
        QFETCH(QStringList, expected);
        TempLibrary library;
        QVERIFY(library.isValid());
        // A client under the threshold in 2025, and the fixture's 2026 documents outside both periods.
        library.context().insert(F::made(DocumentKind::invoice, u"2025-001"_qs, F::at(2025, 3, 1), {F::line(20000)},
            VatMode::standard, u"BE0123456789"_qs, u"Petit client"_qs));
        for (const auto& document : AccountingFixture::documents())
            library.context().insert(document);
        const QString zip = destination(library);
        QVERIFY(write(period, library.context(), zip, exportMoment, fakePdf(), fakeUbl).ok());
        QVERIFY(unzipTests(zip));
        QCOMPARE(names(entries(zip)), expected);
        // The annual listing is written even when no client reaches 250 €: the 200 € invoice
        // yields no row. What remains is the byte order mark, the title, a blank line and the
        // column heads, with no final line break.
        if (period.kind == AccountingPeriod::Kind::year)
            QCOMPARE(unzipped(zip, u"Export comptable 2025/Listing annuel clients assujettis 2025.csv"_qs),
                "\xEF\xBB\xBF"
                    + u"Listing annuel des clients assujettis 2025 (≥ 250 € HTVA)\r\n\r\nN° TVA;Client;Chiffre "
                      "d’affaires HTVA;TVA"_qs.toUtf8());
    }

    void failures()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        for (const auto& document : AccountingFixture::documents())
            library.context().insert(document);
        const AccountingPeriod period = AccountingFixture::quarter();

        // A missing folder: an error, and nothing written.
        const QString nowhere = library.path() + u"/missing/export.zip"_qs;
        const FileResult<void> refused = write(period, library.context(), nowhere, exportMoment, fakePdf(), fakeUbl);
        QVERIFY(!refused.ok());
        QCOMPARE(refused.error().code, FileError::Code::cannotWrite);
        // The export must not create the missing folder to make the write succeed.
        QVERIFY(!QFile::exists(library.path() + u"/missing"_qs));

        // A renderer failing half-way: its error comes back and the existing file stays as it was.
        const QString zip = destination(library);
        {
            // The inner block destroys the QFile before the export starts, which flushes and
            // closes it; otherwise the earlier content might still be in its buffer.
            QFile old(zip);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the accountant's earlier copy");
        }
        // The first PDF succeeds and the second fails, so the export stops when part of the work
        // has already been done.
        const FileResult<void> failed = write(period, library.context(), zip, exportMoment, fakePdf(2), fakeUbl);
        QVERIFY(!failed.ok());
        QCOMPARE(failed.error().code, FileError::Code::cannotWrite);
        // The fake returns the path it was given, so this suffix shows that the producer's own
        // error came back unchanged.
        QVERIFY(failed.error().path.endsWith(u"document.pdf"_qs));
        QCOMPARE(fileBytes(zip), QByteArray("the accountant's earlier copy"));
        // The listing skips folders and hidden files; it shows that no partial archive is left
        // beside the earlier one.
        QCOMPARE(QDir(library.path()).entryList(QDir::Files), QStringList{u"export.zip"_qs});

        // The same destination then replaced by a whole package.
        QVERIFY(write(period, library.context(), zip, exportMoment, fakePdf(), fakeUbl).ok());
        QVERIFY(unzipTests(zip));
    }

    // A receipt cut to 1 KiB once the export has begun fails the export naming its expense: its bytes are not those
    // the expense recorded. The file already at the destination stays byte for byte.
    void aReceiptCutDuringTheExportFailsIt()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        for (const auto& document : AccountingFixture::documents())
            library.context().insert(document);
        // Over 3 MiB, with 17 extra bytes so that the size is not a round number of blocks. The
        // pattern runs 0, 138, 25 and repeats every 251 bytes, so shifted or lost blocks change
        // the content. The product passes 2.4e10, which needs a 64-bit index.
        QByteArray bytes(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) % 251);
        auto receipt = expense(library, F::at(2026, 3, 5), u"Total"_qs, QString(), u"ticket.bin"_qs, bytes);
        const QString stored = *SafePath::receiptFile(library.files(), receipt->uuid(), receipt->receiptName());
        const QString zip = destination(library);
        const QByteArray earlier = QByteArray("PK the accountant's earlier copy ") + QByteArray(4096, 'x');
        {
            QFile old(zip);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(earlier);
        }

        // The documents are prepared after the receipts are listed and before any of them is copied.
        PdfProducer cutting = fakePdf();
        // The capture copies the original prepare before the assignment replaces it; calling
        // cutting.prepare inside the lambda would call the lambda itself.
        cutting.prepare = [prepare = cutting.prepare, stored](
                              const BillingDocument& document, const std::shared_ptr<const BillingDocument>& copy) {
            // This runs for every document, but after the first one the file is already 1024 bytes
            // long and nothing changes.
            QFile::resize(stored, 1024);
            return prepare(document, copy);
        };
        const FileResult<void> failed
            = write(AccountingFixture::quarter(), library.context(), zip, exportMoment, cutting, fakeUbl);
        QVERIFY(!failed.ok());
        // The label is the receipt's file name without its extension: date and supplier, as there
        // is no reference. The extra parentheses keep the comma inside the braces from splitting
        // the macro's arguments.
        QCOMPARE(failed.error(), (FileError{FileError::Code::receiptChanged, u"2026-03-05 Total"_qs}));
        QCOMPARE(fileBytes(zip), earlier);
        QCOMPARE(QDir(library.path()).entryList(QDir::Files), QStringList{u"export.zip"_qs});

        // Whole again, the receipt goes in whole.
        {
            // WriteOnly truncates before writing, so the stored file becomes exactly the bytes
            // that were attached.
            QFile whole(stored);
            QVERIFY(whole.open(QIODevice::WriteOnly));
            whole.write(bytes);
        }
        // Uses a plain fakePdf, since the cutting producer would shorten the receipt again.
        QVERIFY(write(AccountingFixture::quarter(), library.context(), zip, exportMoment, fakePdf(), fakeUbl).ok());
        const std::optional<Entry> copied
            = find(entries(zip), u"Export comptable 2026-T1/Achats/2026-03-05 Total.bin"_qs);
        QVERIFY(copied);
        QCOMPARE(copied->sha256, receipt->receiptSha256());
    }

    // A receipt whose bytes on disk are not those its expense recorded, changed in place, cut or grown, fails the
    // export naming the expense, and the package already at the destination stays as it was.
    void aReceiptChangedOnDiskFailsTheExport_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("changed in place") << u"in place"_qs;
        QTest::newRow("cut to half") << u"cut"_qs;
        QTest::newRow("grown") << u"grown"_qs;
    }

    void aReceiptChangedOnDiskFailsTheExport()
    {
        QFETCH(QString, change);
        TempLibrary library;
        QVERIFY(library.isValid());
        QByteArray bytes(600 * 1024 + 5, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) % 251);
        // An unchanged receipt dated a day earlier, so the export has a good one to handle and the
        // error must name the other.
        expense(library, F::at(2026, 3, 4), u"Bosch"_qs, u"A-1"_qs, u"intact.pdf"_qs, "intact");
        auto receipt = expense(library, F::at(2026, 3, 5), u"Pièces/Sud"_qs, u"F-77"_qs, u"facture.pdf"_qs, bytes);
        const QString stored = *SafePath::receiptFile(library.files(), receipt->uuid(), receipt->receiptName());
        QByteArray onDisk = bytes;
        // Each case defeats a weaker check. Flipping one bit at 300 KiB keeps the size of 614405
        // bytes, the cut leaves a correct first half of 307202 bytes, and the added newline leaves
        // all the original bytes intact.
        if (change == u"in place")
            onDisk[300 * 1024] = char(onDisk[300 * 1024] ^ 1);
        else if (change == u"cut")
            onDisk.truncate(bytes.size() / 2);
        else
            onDisk.append('\n');
        {
            QFile out(stored);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(out.write(onDisk), onDisk.size());
        }
        const QString zip = destination(library);
        {
            QFile old(zip);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the accountant's earlier copy");
        }

        const FileResult<void> failed
            = write(AccountingFixture::quarter(), library.context(), zip, exportMoment, fakePdf(), fakeUbl);
        QVERIFY(!failed.ok());
        // "Pièces/Sud" is reported as "Pièces-Sud", the form used for the entry's name.
        QCOMPARE(failed.error(), (FileError{FileError::Code::receiptChanged, u"2026-03-05 Pièces-Sud F-77"_qs}));
        QCOMPARE(failed.error().message(),
            u"Le justificatif de la dépense «\u00A02026-03-05 Pièces-Sud F-77\u00A0» a été modifié sur le disque "
            "depuis son ajout\u00A0: joignez-le à nouveau à la dépense avant d'exporter."_qs);
        QCOMPARE(fileBytes(zip), QByteArray("the accountant's earlier copy"));
        QCOMPARE(QDir(library.path()).entryList(QDir::Files), QStringList{u"export.zip"_qs});
    }

    // Two receipt names that differ only by how their accents are encoded, composed or decomposed, would be one file
    // where names are normalised: the second is numbered, as a name differing only by case is.
    void namesDifferingByNormalisationAreNumbered()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        // The two suppliers differ in encoding and in case: composed "ÉTÉ" against decomposed
        // "Été". Both must be evened out before the names are seen to clash. The hours 9 and 10
        // put the composed one first.
        auto composed = expense(library, F::at(2026, 3, 3, 9), u"\u00C9T\u00C9"_qs, u"R"_qs, u"a.pdf"_qs, "composed");
        auto decomposed
            = expense(library, F::at(2026, 3, 3, 10), u"E\u0301te\u0301"_qs, u"R"_qs, u"b.pdf"_qs, "decomposed");
        const QString zip = destination(library);
        QVERIFY(write(AccountingFixture::quarter(), library.context(), zip, exportMoment, fakePdf(), fakeUbl).ok());
        QVERIFY(unzipTests(zip));
        const QList<Entry> found = entries(zip);
        const QString achats = u"Export comptable 2026-T1/Achats/"_qs;
        QStringList receipts;
        for (const Entry& entry : found)
            if (entry.name.startsWith(achats))
                receipts.append(entry.name.mid(achats.size()));
        // The leading empty item is the Achats folder itself. Each name keeps its own encoding and
        // case in the archive; only the " (2)" is added.
        QCOMPARE(receipts,
            (QStringList{QString(), u"2026-03-03 \u00C9T\u00C9 R.pdf"_qs, u"2026-03-03 E\u0301te\u0301 R (2).pdf"_qs}));
        QCOMPARE(find(found, achats + receipts[1])->sha256, composed->receiptSha256());
        QCOMPARE(find(found, achats + receipts[2])->sha256, decomposed->receiptSha256());
    }

    // A synchronisation pull applied on this thread while the worker writes the package (here: exactly when the
    // worker reaches the first electronic invoice) changes an exported invoice and its client. The package holds
    // them as they were when the export began, in the journal, the electronic invoice and the PDF alike.
    void aPullDuringTheExportLeavesThePackageWhole()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        auto client = std::make_shared<Client>();
        client->setCompany(u"Transports Éclair"_qs);
        client->setVatNumber(u"BE0202239951"_qs);
        client->setStreet(u"Avenue Louise 5"_qs);
        client->setPostalCode(u"1050"_qs);
        client->setCity(u"Bruxelles"_qs);
        library.context().insert(client);
        auto invoice = PeppolFixture::invoice();
        // With no buyer stored on the invoice, its buyer details are read from the client, so
        // renaming the client would show up in the invoice if the export read live data.
        invoice->setBuyer(std::nullopt); // the buyer is the client as it is
        library.context().insert(invoice);
        invoice->setClient(client);

        // A shared_future can be copied into the producer's lambda, which a plain future cannot.
        // Setting the promise releases the worker.
        std::promise<void> pull;
        const std::shared_future<void> pulled = pull.get_future().share();
        auto waiting = std::make_shared<std::atomic<bool>>(false);
        // Runs on the worker: it signals that it has arrived, blocks until the changes are made,
        // and only then builds the real invoice from the document it was given.
        const UblProducer gated = [real = peppolUbl(), pulled, waiting](const BillingDocument& document) {
            *waiting = true;
            pulled.wait();
            return real(document);
        };
        FakePanels panels;
        FakeWorkspace workspace;
        FixedClock clock(exportMoment);
        const QString zip = destination(library);
        panels.answerSave(zip);
        auto exporting = exportFile(
            AccountingFixture::quarter(), library.context(), panels, workspace, clock, documentPdf(), gated);
        // Keeps this thread's event loop running until the worker is blocked. Changing the invoice
        // before that point would not prove that the export works on its own copy.
        QTRY_VERIFY(waiting->load());

        // Replaces the lines with one of 900,00, adds a note and records 50,00 as paid. Each
        // leaves a text that the checks below can look for.
        SyncPayloads::DocumentPayload changed = SyncPayloads::payload(*invoice);
        changed.lines = {PeppolFixture::line(u"Remplacement embrayage"_qs, 90000)};
        changed.notes = u"Acompte reçu"_qs;
        changed.paidCents = 5000;
        SyncPayloads::apply(*invoice, changed);
        SyncPayloads::ClientPayload renamed = SyncPayloads::payload(*client);
        renamed.company = u"Carrosserie Nouvelle"_qs;
        SyncPayloads::apply(*client, renamed);
        // Confirms that the live invoice did change; without this, finding no trace of the new
        // name in the package would prove nothing.
        QCOMPARE(invoice->buyerInfo().company, u"Carrosserie Nouvelle"_qs);
        // Only after both changes, so everything the worker does from here on happens with the
        // library already altered.
        pull.set_value();
        const FileResult<std::optional<QString>> written = Await::result(std::move(exporting));
        QVERIFY2(written.ok(), written.ok() ? "" : qPrintable(written.error().message()));
        QVERIFY(unzipTests(zip));

        const QString root = u"Export comptable 2026-T1/"_qs;
        const QString journal = QString::fromUtf8(unzipped(zip, root + u"Journal des ventes 2026-T1.csv"_qs));
        const QString ubl = QString::fromUtf8(unzipped(zip, root + u"Peppol UBL/F2026-0042 — Peppol UBL.xml"_qs));
        const QString pdfPath = library.path() + u"/invoice.pdf"_qs;
        {
            QFile pdf(pdfPath);
            QVERIFY(pdf.open(QIODevice::WriteOnly));
            // The PDF's name carries the client's name from the start of the export, so finding
            // this entry at all checks the name as well.
            pdf.write(unzipped(zip, root + u"PDF/F2026-0042 — Transports Éclair.pdf"_qs));
        }
        QProcess extract;
        // "-" sends the text to standard output, and -layout keeps the words of a line together as
        // printed.
        extract.start(u"pdftotext"_qs, {u"-layout"_qs, pdfPath, u"-"_qs});
        QVERIFY(extract.waitForFinished(60000));
        const QString printed = QString::fromUtf8(extract.readAllStandardOutput());
        for (const QString& text : {journal, ubl, printed}) {
            QVERIFY2(text.contains(u"Transports Éclair"_qs), qPrintable(text.left(2000)));
            QVERIFY(!text.contains(u"Carrosserie"_qs));
            // The amount is looked for with both decimal signs: a comma as in the French texts and
            // a point as in the XML.
            QVERIFY(!text.contains(u"embrayage"_qs) && !text.contains(u"900,00"_qs) && !text.contains(u"900.00"_qs));
        }
        QVERIFY(ubl.contains(u"Reprogrammation moteur Stage 1"_qs));
        QVERIFY(printed.contains(u"Reprogrammation moteur Stage 1"_qs));
        // The note and the remaining balance would be printed only if the new note or the part
        // payment had reached the PDF.
        QVERIFY(!printed.contains(u"Acompte"_qs) && !printed.contains(u"Reste à payer"_qs));
    }

    void printedDocumentsAndElectronicInvoices()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        auto invoice = PeppolFixture::invoice();
        invoice->setNumber(u"F2026/0042"_qs);
        auto refused = PeppolFixture::invoice(DocumentKind::credit);
        refused->setBuyer(std::nullopt); // no buyer VAT number: no electronic invoice
        library.context().insert(invoice);
        library.context().insert(refused);

        const QString zip = destination(library);
        // No producers are given, so the defaults are used, and the checks below see a real XML
        // document and a real PDF.
        const FileResult<void> written = write(AccountingFixture::quarter(), library.context(), zip, exportMoment);
        QVERIFY2(written.ok(), written.ok() ? "" : qPrintable(written.error().message()));
        QVERIFY(unzipTests(zip));
        const QString root = u"Export comptable 2026-T1/"_qs;
        // A "/" left in the name would be read as a subfolder of PDF/, so the entry has "-" in its
        // place: "F2026/0042" gives "F2026-0042".
        const QString pdfName = root + u"PDF/"_qs + DocumentPDF::defaultName(*invoice).replace(u'/', u'-');
        const QStringList found = names(entries(zip));
        QVERIFY2(found.contains(pdfName), qPrintable(found.join(u'|')));
        QVERIFY(found.contains(root + u"PDF/"_qs + DocumentPDF::defaultName(*refused)));
        QVERIFY(found.contains(root + u"Peppol UBL/F2026-0042 — Peppol UBL.xml"_qs));
        QVERIFY(!found.contains(root + u"Peppol UBL/NC2026-0007 — Peppol UBL.xml"_qs));
        QVERIFY(unzipped(zip, root + u"Peppol UBL/F2026-0042 — Peppol UBL.xml"_qs).startsWith("<?xml"));

        const QString pdfPath = library.path() + u"/invoice.pdf"_qs;
        {
            QFile pdf(pdfPath);
            QVERIFY(pdf.open(QIODevice::WriteOnly));
            pdf.write(unzipped(zip, pdfName));
        }
        // The script's exit code decides: 0 means it accepted the PDF. The directory macro must
        // expand to a string literal, because it is joined to the path at compile time.
        QCOMPARE(QProcess::execute(QStringLiteral(MERVALON_SHARED_DIR "/validators/check-pdf.sh"), {pdfPath}), 0);
    }

    void exportThroughThePanel()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        FakePanels panels;
        FakeWorkspace workspace;
        FixedClock clock(exportMoment);
        const AccountingPeriod period = AccountingFixture::quarter();

        // No answer has been prepared for the save panel, so it acts as if the user cancelled.
        // That is a success holding no path, not an error.
        const FileResult<std::optional<QString>> cancelled
            = Await::result(exportFile(period, library.context(), panels, workspace, clock, fakePdf()));
        QVERIFY(cancelled.ok());
        QVERIFY(!cancelled.value());
        QCOMPARE(panels.saveRequests().size(), 1);
        const Panels::SaveRequest& request = panels.saveRequests().first();
        QCOMPARE(request.suggestedName, u"Export comptable 2026-T1.zip"_qs);
        QCOMPARE(request.confirmLabel, u"Exporter"_qs);
        QCOMPARE(request.fileTypes, QList<Panels::FileType>{Panels::FileType::zip});
        QVERIFY(workspace.revealed.isEmpty());

        const QString zip = destination(library, u"chosen.zip"_qs);
        // The real renderer, drawing on the worker thread.
        for (const auto& document : AccountingFixture::documents())
            library.context().insert(document);
        // The answer is set before the export starts, because the panel is consulted while it
        // runs.
        panels.answerSave(zip);
        const FileResult<std::optional<QString>> written
            = Await::result(exportFile(period, library.context(), panels, workspace, clock));
        QVERIFY(written.ok());
        QCOMPARE(written.value(), std::optional(zip));
        QCOMPARE(workspace.revealed, QStringList{zip});
        QVERIFY(unzipTests(zip));
        const QStringList found = names(entries(zip));
        QVERIFY(found.contains(u"Export comptable 2026-T1/Balance âgée clients au 2026-04-02.csv"_qs));
        // Any document will do here: the fixture's documents all belong to this quarter, so
        // whichever one is fetched first has its PDF in the package.
        const QString pdfName = DocumentPDF::defaultName(*library.context().fetch<BillingDocument>().first());
        const std::optional<Entry> pdf = find(entries(zip), u"Export comptable 2026-T1/PDF/"_qs + pdfName);
        QVERIFY2(pdf && pdf->head.startsWith("%PDF"), qPrintable(found.join(u'|')));

        // A failed write reveals nothing.
        panels.answerSave(library.path() + u"/missing/chosen.zip"_qs);
        const FileResult<std::optional<QString>> failed
            = Await::result(exportFile(period, library.context(), panels, workspace, clock, fakePdf()));
        QVERIFY(!failed.ok());
        // Still the one path from the successful export.
        QCOMPARE(workspace.revealed.size(), 1);
    }
    // The package is written off the calling thread, the progress reaches every document, and a failed export through
    // the panel leaves the file already there as it was.
    void exportRunsOffTheCallingThread()
    {
        TempLibrary library;
        QVERIFY(library.isValid());
        const auto documents = AccountingFixture::documents();
        for (const auto& document : documents)
            library.context().insert(document);
        FakePanels panels;
        FakeWorkspace workspace;
        FixedClock clock(exportMoment);
        const AccountingPeriod period = AccountingFixture::quarter();

        const QString zip = destination(library);
        panels.answerSave(zip);
        auto threads = std::make_shared<QSet<QThread*>>();
        auto progress = std::make_shared<ExportProgress>();
        // Attached before the export so that the first report, 0 done, is recorded too.
        QSignalSpy changes(progress.get(), &ExportProgress::changed);
        QVERIFY(Await::result(
            exportFile(period, library.context(), panels, workspace, clock, fakePdf(-1, threads), fakeUbl, progress))
                    .ok());
        // One thread for all the PDFs, and not the one running the test.
        QCOMPARE(threads->size(), 1);
        QVERIFY(!threads->contains(QThread::currentThread()));
        QCOMPARE(progress->total(), int(documents.size()));
        QCOMPARE(progress->done(), progress->total());
        // The last signal may reach this thread after the result does, so the check waits for it
        // instead of reading the list once.
        QTRY_VERIFY(!changes.isEmpty() && changes.last().at(0).toInt() == int(documents.size()));
        QCOMPARE(changes.first().at(0).toInt(), 0);
        QCOMPARE(workspace.revealed, QStringList{zip});
        QVERIFY(unzipTests(zip));

        {
            QFile old(zip);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the accountant's earlier copy");
        }
        panels.answerSave(zip);
        // The same progress object is reused: its count starts again and stops at 2, because the
        // third document fails before it is counted.
        const FileResult<std::optional<QString>> failed = Await::result(
            exportFile(period, library.context(), panels, workspace, clock, fakePdf(3), fakeUbl, progress));
        QVERIFY(!failed.ok());
        QCOMPARE(progress->done(), 2);
        QCOMPARE(fileBytes(zip), QByteArray("the accountant's earlier copy"));
        // The one path is from the first export, so the failed one revealed nothing.
        QCOMPARE(workspace.revealed.size(), 1);
    }
};

// Supplies main() with a Qt application object, which the event loop and the coroutines need. The
// moc output is included below because the Q_OBJECT class is declared in a source file, not a
// header.
QTEST_MAIN(TestAccountingPackage)
#include "tst_AccountingPackage.moc"
