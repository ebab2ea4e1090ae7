#include "AccountingExport.h"

#include "AccountingCSV.h"
#include "billing/PeppolUBL.h"
#include "library/FileStore.h"
#include "model/BillingDocument.h"
#include "model/Expense.h"
#include "platform/Clock.h"
#include "platform/Panels.h"
#include "platform/SafeName.h"
#include "platform/SafePath.h"
#include "platform/Sha256.h"
#include "platform/Text.h"
#include "platform/Workspace.h"
#include "print/DocumentPDF.h"
#include "print/PDFRenderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <QCoroFuture>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace AccountingExport {

namespace {

constexpr qint64 copyBlock = 256 * 1024;

// The entries of one package, streamed into the archive in the order they are added. Folder entries are explicit
// and every entry has its Unix mode: without one, unzip extracts files nobody may read.
class PackageArchive {
public:
    PackageArchive(QIODevice& device, const QString& root, const QDateTime& stamp)
        : m_zip(&device), m_root(root + u'/'), m_stamp(stamp)
    {
        // The archive must never close (and so commit) the save file itself: only a whole package is committed.
        m_zip.setAutoClose(false);
        m_zip.setUtf8Enabled(true);
        m_zip.setZip64Enabled(true);
    }

    // The package's own folder is its first entry, like every folder inside it.
    bool open() { return m_zip.open(QuaZip::mdCreate) && addFolder(QString()); }

    bool close()
    {
        m_zip.close();
        return m_zip.getZipError() == ZIP_OK;
    }

    bool addFolder(const QString& folder)
    {
        QuaZipFile entry(&m_zip);
        if (!entry.open(QIODevice::WriteOnly, info(folder.isEmpty() ? folder : folder + u'/', true)))
            return false;
        entry.close();
        return entry.getZipError() == ZIP_OK;
    }

    bool addBytes(const QString& name, const QByteArray& bytes)
    {
        QuaZipFile entry(&m_zip);
        if (!entry.open(QIODevice::WriteOnly, info(name, false)))
            return false;
        const bool written = entry.write(bytes) == bytes.size();
        entry.close();
        return written && entry.getZipError() == ZIP_OK;
    }

    enum class Copy { done, readFailed, otherBytes, writeFailed };

    // Copies exactly size bytes, hashing them into hash when given: a file that ends sooner was cut while it was
    // read (its end is no end of the file we meant to copy), and one that goes on was changed.
    Copy addFile(const QString& name, QFile& source, qint64 size, Sha256* hash = nullptr)
    {
        QuaZipFile entry(&m_zip);
        if (!entry.open(QIODevice::WriteOnly, info(name, false)))
            return Copy::writeFailed;
        QByteArray block;
        qint64 copied = 0;
        for (;;) {
            block = source.read(copyBlock);
            if (block.isEmpty()) {
                if (source.error() != QFileDevice::NoError)
                    return Copy::readFailed;
                if (copied != size)
                    return Copy::otherBytes;
                break;
            }
            copied += block.size();
            if (copied > size)
                return Copy::otherBytes;
            if (hash)
                hash->add(block);
            if (entry.write(block) != block.size())
                return Copy::writeFailed;
        }
        entry.close();
        return entry.getZipError() == ZIP_OK ? Copy::done : Copy::writeFailed;
    }

private:
    QuaZipNewInfo info(const QString& name, bool folder) const
    {
        QuaZipNewInfo made(m_root + name);
        made.dateTime = m_stamp;
        // 0644 for files, 0755 for folders.
        QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
            | QFile::ReadGroup | QFile::ReadOther;
        if (folder)
            mode |= QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
        made.setPermissions(mode);
        return made;
    }

    QuaZip m_zip;
    QString m_root;
    QDateTime m_stamp;
};

// One folder of the package: its entry is written before its first file, and its names are kept unique.
struct PackageFolder {
    QString name;
    bool created = false;
    QSet<QString> taken;

    bool ensure(PackageArchive& archive)
    {
        if (!created)
            created = archive.addFolder(name);
        return created;
    }

    // The entry name of a file of the folder, made safe and unique; nothing when the folder entry cannot be added.
    std::optional<QString> place(PackageArchive& archive, const QString& fileName)
    {
        if (!ensure(archive))
            return std::nullopt;
        return name + u'/' + SafeName::unique(SafeName::clean(fileName), taken);
    }
};

QString withoutSlashes(QString name)
{
    return name.replace(u'/', u'-');
}

// The local calendar date of the expense, the supplier and the reference, slashes and colons as hyphens, trimmed.
QString expenseLabel(const Expense& expense)
{
    QString name = expense.date().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd")) + u' '
        + expense.supplier() + u' ' + expense.reference();
    name.replace(u'/', u'-').replace(u':', u'-');
    return Text::trimSpaces(name);
}

// The expense's label with the extension of the stored receipt's name.
QString receiptCopyName(const Expense& expense)
{
    QString name = expenseLabel(expense);
    const QString last = expense.receiptName().section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    if (dot >= 0 && dot + 1 < last.size())
        name += last.mid(dot);
    return name;
}

FileError writeError(const QString& destination)
{
    return FileError{FileError::Code::cannotWrite, destination};
}

// Copies an open file of that size into the folder under that name. A read failing or ending early once the entry
// has begun fails the whole package: a half entry would be a corrupt file.
std::optional<FileError> addCopy(PackageArchive& archive, PackageFolder& folder, const QString& name, QFile& source,
    qint64 size, const QString& destination, Sha256* hash = nullptr)
{
    const std::optional<QString> entry = folder.place(archive, name);
    if (!entry)
        return writeError(destination);
    switch (archive.addFile(*entry, source, size, hash)) {
    case PackageArchive::Copy::done:
        return std::nullopt;
    case PackageArchive::Copy::readFailed:
    case PackageArchive::Copy::otherBytes:
        return FileError{FileError::Code::cannotRead, source.fileName()};
    case PackageArchive::Copy::writeFailed:
        break;
    }
    return writeError(destination);
}

// What the package is made of, read from the records on the calling thread: the files, where the receipts are,
// their sizes and names, and each document's detached copy with what its PDF needs. The writing thread reads
// nothing else, so the library may change meanwhile; it lets go of each document once its PDF is in.
struct Package {
    // A receipt as its expense records it.
    struct Receipt {
        QString path;
        QString name;
        QString expense; // the expense's label
        qint64 size = 0;
        QString digest;
    };
    struct Document {
        std::shared_ptr<const BillingDocument> copy;
        PdfWriting pdf;
    };
    QString root;
    QDateTime stamp;
    QList<std::pair<QString, QByteArray>> files;
    QList<Receipt> receipts;
    QList<Document> documents;
    std::function<QString(const BillingDocument&)> pdfName;
    UblProducer ubl;
};

Package prepare(const AccountingPeriod& period, const ModelContext& context, const QDateTime& now,
    const PdfProducer& pdf, const UblProducer& ubl)
{
    Package package;
    package.root = packageName(period);
    package.stamp = now;
    package.ubl = ubl;
    package.pdfName = pdf.name;
    const QString label = period.fileLabel();
    const auto documents = PeriodFigures::documents(period, context);
    const auto expenses = PeriodFigures::expenses(period, context);

    package.files = {
        {QStringLiteral("Journal des ventes ") + label, journalCSV(documents)},
        {QStringLiteral("Journal des achats ") + label, purchasesCSV(expenses)},
        {QStringLiteral("Encaissements ") + label, paymentsCSV(PeriodFigures::payments(period, context))},
        {QStringLiteral("Balance âgée clients au ") + now.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd")),
            receivablesCSV(PeriodFigures::receivables(context, now))},
        {QStringLiteral("Récapitulatif TVA ") + label, vatCSV(PeriodFigures::grids(documents, expenses), period)},
    };
    const QList<CustomerTotal> intra = PeriodFigures::intraCommunityListing(period, context);
    if (!intra.isEmpty())
        package.files.append({QStringLiteral("Relevé intracommunautaire ") + label,
            customersCSV(intra, QStringLiteral("Relevé intracommunautaire (services, code S)"), false)});
    if (period.kind == AccountingPeriod::Kind::year) {
        const int year = period.start.date().year();
        package.files.append({QStringLiteral("Listing annuel clients assujettis ") + QString::number(year),
            customersCSV(PeriodFigures::annualCustomerListing(year, context),
                QStringLiteral("Listing annuel des clients assujettis ") + QString::number(year)
                    + QStringLiteral(" (≥ 250 € HTVA)"),
                true)});
    }

    // A receipt whose stored file is refused as a path is left out; it stays listed in the purchase journal.
    const QString filesFolder = FileStore::filesFolder(context);
    for (const std::shared_ptr<Expense>& expense : expenses) {
        if (!expense->hasReceipt())
            continue;
        if (const std::optional<QString> stored
            = SafePath::receiptFile(filesFolder, expense->uuid(), expense->receiptName())) {
            package.receipts.append({*stored, receiptCopyName(*expense), expenseLabel(*expense), expense->receiptSize(),
                expense->receiptSha256()});
        }
    }

    package.documents.reserve(documents.size());
    for (const std::shared_ptr<BillingDocument>& document : documents) {
        std::shared_ptr<const BillingDocument> copy = document->detachedCopy();
        package.documents.append({copy, pdf.prepare(*document, copy)});
    }
    return package;
}

FileResult<void> writePackage(
    const std::shared_ptr<Package>& shared, const QString& destination, const std::function<void(int, int)>& progress)
{
    Package& package = *shared;
    const int total = int(package.documents.size());
    if (progress)
        progress(0, total);

    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly))
        return writeError(destination);
    PackageArchive archive(file, package.root, package.stamp);
    if (!archive.open())
        return writeError(destination);

    PackageFolder pdfFolder{QStringLiteral("PDF"), false, {}};
    PackageFolder receiptsFolder{QStringLiteral("Achats"), false, {}};
    PackageFolder ublFolder{QStringLiteral("Peppol UBL"), false, {}};
    if (!pdfFolder.ensure(archive))
        return writeError(destination);

    for (const auto& [name, bytes] : package.files)
        if (!archive.addBytes(name + QStringLiteral(".csv"), bytes))
            return writeError(destination);
    // A year's journals weigh megabytes; they are no longer needed once in the archive.
    package.files = {};

    // A receipt whose stored file is missing or unreadable is left out. One whose bytes are not those its expense
    // recorded (changed, cut or grown on disk, before or during the copy) fails the package: the accountant would
    // get another receipt than the one the books hold.
    for (const Package::Receipt& receipt : package.receipts) {
        QFile source(receipt.path);
        if (!source.open(QIODevice::ReadOnly))
            continue;
        const FileError changed{FileError::Code::receiptChanged, receipt.expense};
        if (source.size() != receipt.size)
            return changed;
        Sha256 hash;
        if (auto failed = addCopy(archive, receiptsFolder, receipt.name, source, receipt.size, destination, &hash))
            return source.error() == QFileDevice::NoError && failed->code == FileError::Code::cannotRead ? changed
                                                                                                         : *failed;
        if (hash.hex() != receipt.digest)
            return changed;
    }

    for (const Package::Document& document : package.documents) {
        const std::optional<QString> xml = package.ubl(*document.copy);
        if (!xml)
            continue;
        const std::optional<QString> entry = ublFolder.place(archive,
            withoutSlashes(
                document.copy->number().value_or(QStringLiteral("document")) + QStringLiteral(" — Peppol UBL.xml")));
        if (!entry || !archive.addBytes(*entry, xml->toUtf8()))
            return writeError(destination);
    }

    // Each PDF is rendered alone in a private folder, added, then deleted.
    if (total > 0) {
        QTemporaryDir scratch;
        if (!scratch.isValid())
            return FileError{FileError::Code::cannotCreateFolder, QDir::tempPath()};
        const QString rendered = scratch.filePath(QStringLiteral("document.pdf"));
        int done = 0;
        for (Package::Document& document : package.documents) {
            if (FileResult<void> written = document.pdf(rendered); !written)
                return written.error();
            QFile source(rendered);
            if (!source.open(QIODevice::ReadOnly))
                return FileError{FileError::Code::cannotRead, rendered};
            const QString name = withoutSlashes(package.pdfName(*document.copy));
            if (auto failed = addCopy(archive, pdfFolder, name, source, source.size(), destination))
                return *failed;
            source.close();
            QFile::remove(rendered);
            document = {};
            if (progress)
                progress(++done, total);
        }
    }

    if (!archive.close() || !file.commit())
        return writeError(destination);
    return {};
}

} // namespace

PdfProducer documentPdf()
{
    return PdfProducer{[](const BillingDocument& document) { return DocumentPDF::defaultName(document); },
        [](const BillingDocument& document, const std::shared_ptr<const BillingDocument>& copy) -> PdfWriting {
            // The pages take the seller and footer from the settings now; they are drawn later, from the copy.
            return [pages = DocumentPDF::pages(document, copy)](
                       const QString& path) { return PDFRenderer::writePages(pages, PDFRenderer::a4, path); };
        }};
}

UblProducer peppolUbl()
{
    return [](const BillingDocument& document) -> std::optional<QString> {
        auto made = PeppolUBL::make(document);
        if (!made)
            return std::nullopt;
        return *made;
    };
}

QString packageName(const AccountingPeriod& period)
{
    return QStringLiteral("Export comptable ") + period.fileLabel();
}

FileResult<void> write(const AccountingPeriod& period, const ModelContext& context, const QString& destination,
    const QDateTime& now, const PdfProducer& pdf, const UblProducer& ubl)
{
    return writePackage(std::make_shared<Package>(prepare(period, context, now, pdf, ubl)), destination, {});
}

QCoro::Task<FileResult<std::optional<QString>>> exportFile(AccountingPeriod period, const ModelContext& context,
    Panels& panels, Workspace& workspace, const Clock& clock, PdfProducer pdf, UblProducer ubl,
    std::shared_ptr<ExportProgress> progress)
{
    Panels::SaveRequest request;
    request.suggestedName = packageName(period) + QStringLiteral(".zip");
    request.confirmLabel = QStringLiteral("Exporter");
    request.fileTypes = {Panels::FileType::zip};
    const std::optional<QString> target = co_await panels.save(request);
    if (!target || target->isEmpty())
        co_return std::optional<QString>();
    // A year holds tens of thousands of documents: only the reading of the records stays on this thread. The
    // worker reports through a plain pointer; this frame keeps the progress object alive until it is done.
    // The future is made apart from the co_await: GCC 12 destroyed a capturing lambda inside the awaited expression
    // twice.
    auto package = std::make_shared<Package>(prepare(period, context, clock.now(), pdf, ubl));
    ExportProgress* reported = progress.get();
    std::function<void(int, int)> report;
    if (reported)
        report = [reported](int done, int total) { reported->report(done, total); };
    QFuture<FileResult<void>> writing = QtConcurrent::run(&writePackage, package, *target, report);
    FileResult<void> written = co_await writing;
    if (!written)
        co_return written.error();
    workspace.reveal(*target);
    co_return std::optional<QString>(*target);
}

} // namespace AccountingExport
