// The accountant's package of a year: 30 000 numbered invoices and credit notes (every VAT mode, some paid, some
// open) and 10 000 expenses, each with a stored receipt of random bytes (8 to 120 KB); some names hold ";", '"',
// LF, CR, "=", "/", "\", ":". PDFs are the bytes of one real rendered invoice, UBL one real electronic invoice.
// Against a plain loop writing one row per record with the same cells into a folder already holding the same
// receipts, PDFs and UBL files, then `zip -qr` of that folder.
// Build in Release and run by hand: bench_AccountingExport <outdir> [documents] [expenses]
//
// Prints both times, the memory growth of the export (goal <= 64 MB) and, last, the ratio (goal <= 1.5).

// The issued invoice of the electronic-invoice tests.
#include "../tests/core/billing/PeppolFixture.h"

#include "BenchSupport.h"
#include "support/ExportYear.h"

#include "accounting/AccountingExport.h"
#include "billing/PeppolUBL.h"
#include "library/FileStore.h"
#include "model/BillingDocument.h"
#include "model/DocumentTotals.h"
#include "model/Expense.h"
#include "platform/SafePath.h"
#include "print/DocumentPDF.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using BenchSupport::print;
using BenchSupport::statusKilobytes;
using ExportYear::writeAll;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

[[noreturn]] void die(const QString& message)
{
    print(message);
    std::exit(1);
}

// The reference's files, laid out before it is timed: the receipts, one PDF and one UBL file per document.
void layOut(const QString& staging, const ModelContext& context, const QByteArray& pdf, const QByteArray& ubl)
{
    QDir dir(staging);
    for (const char* folder : {"Achats", "PDF", "Peppol UBL"})
        dir.mkpath(QString::fromLatin1(folder));
    int n = 0;
    for (const auto& expense : context.fetch<Expense>()) {
        const QString stored
            = SafePath::receiptFile(FileStore::filesFolder(context), expense->uuid(), expense->receiptName())
                  .value_or(QString());
        if (!QFile::copy(stored, dir.filePath(QStringLiteral("Achats/%1.pdf").arg(++n))))
            die(QStringLiteral("Copie impossible : ") + stored);
    }
    n = 0;
    for (int i = 0; i < int(context.fetch<BillingDocument>().size()); ++i) {
        ++n;
        writeAll(dir.filePath(QStringLiteral("PDF/%1.pdf").arg(n)), pdf);
        writeAll(dir.filePath(QStringLiteral("Peppol UBL/%1.xml").arg(n)), ubl);
    }
}

// One row per record with the same cells, no quoting or guard, then the whole folder zipped.
void reference(const QString& staging, const ModelContext& context, const QString& zip)
{
    QByteArray rows;
    for (const auto& document : context.fetch<BillingDocument>()) {
        const DocumentTotals totals(document->lines(), document->vatMode());
        const PartyInfo buyer = document->buyer().value_or(PartyInfo());
        rows += (QStringList{document->number().value_or(QString()),
                     document->issueDate()->date().toString(QStringLiteral("dd/MM/yyyy")), buyer.company,
                     buyer.vatNumber, QString::number(double(totals.netCents) / 100, 'f', 2),
                     QString::number(double(totals.vatCents()) / 100, 'f', 2),
                     QString::number(double(totals.netCents + totals.vatCents()) / 100, 'f', 2),
                     QString::number(double(document->paidCents()) / 100, 'f', 2)}
                     .join(u';')
            + QStringLiteral("\r\n"))
                    .toUtf8();
    }
    for (const auto& expense : context.fetch<Expense>())
        rows += (QStringList{expense->date().date().toString(QStringLiteral("dd/MM/yyyy")), expense->supplier(),
                     expense->reference(), QString::number(double(expense->netCents()) / 100, 'f', 2),
                     QString::number(double(expense->vatCents()) / 100, 'f', 2), expense->receiptName()}
                     .join(u';')
            + QStringLiteral("\r\n"))
                    .toUtf8();
    writeAll(QDir(staging).filePath(QStringLiteral("Journal.csv")), rows);
    QProcess zipper;
    zipper.setWorkingDirectory(staging);
    zipper.start(QStringLiteral("zip"), {QStringLiteral("-qr"), zip, QStringLiteral(".")});
    if (!zipper.waitForFinished(-1) || zipper.exitCode() != 0)
        die(QStringLiteral("zip a échoué"));
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        die(QStringLiteral("usage : bench_AccountingExport <dossier> [documents] [dépenses]"));
    const QString outdir = args.at(1);
    const int documentCount = args.size() > 2 ? args.at(2).toInt() : 30000;
    const int expenseCount = args.size() > 3 ? args.at(3).toInt() : 10000;
    QDir().mkpath(outdir);

    QTemporaryDir work;
    if (!work.isValid())
        die(QStringLiteral("Dossier temporaire impossible"));
    auto context = ExportYear::open(work.path(), documentCount, expenseCount);

    // One real rendered invoice and one real electronic invoice.
    const auto sample = PeppolFixture::invoice();
    const QString samplePath = work.filePath(QStringLiteral("sample.pdf"));
    if (const FileResult<void> rendered
        = AccountingExport::documentPdf().prepare(*sample, sample->detachedCopy())(samplePath);
        !rendered)
        die(rendered.error().message());
    const QByteArray pdfBytes = readAll(samplePath);
    const auto ublText = PeppolUBL::make(*sample);
    if (!ublText)
        die(QStringLiteral("UBL refusé"));
    const QString ubl = *ublText;

    AccountingExport::PdfProducer pdf{
        [](const BillingDocument& document) { return DocumentPDF::defaultName(document); },
        [pdfBytes](
            const BillingDocument&, const std::shared_ptr<const BillingDocument>&) -> AccountingExport::PdfWriting {
            return [pdfBytes](const QString& path) -> FileResult<void> {
                if (!writeAll(path, pdfBytes))
                    return FileError{FileError::Code::cannotWrite, path};
                return {};
            };
        }};
    const AccountingExport::UblProducer ublProducer = [ubl](const BillingDocument&) { return ubl; };

    const QString staging = work.filePath(QStringLiteral("Staging"));
    layOut(staging, *context, pdfBytes, ubl.toUtf8());

    const AccountingPeriod year{AccountingPeriod::Kind::year, QDate(2026, 1, 1).startOfDay()};
    const QString ours = QDir(outdir).filePath(QStringLiteral("export.zip"));
    QFile::remove(ours);
    writeAll(QStringLiteral("/proc/self/clear_refs"), "5");
    const qint64 before = statusKilobytes("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const FileResult<void> written
        = AccountingExport::write(year, *context, ours, QDate(2027, 1, 15).startOfDay(), pdf, ublProducer);
    const qint64 oursNs = timer.nsecsElapsed();
    const qint64 peak = statusKilobytes("VmHWM:");
    if (!written)
        die(written.error().message());

    const QString referenceZip = work.filePath(QStringLiteral("reference.zip"));
    timer.restart();
    reference(staging, *context, referenceZip);
    const qint64 referenceNs = timer.nsecsElapsed();

    print(QStringLiteral("%1 documents, %2 expenses").arg(documentCount).arg(expenseCount));
    print(QStringLiteral("ours %1 ms (%2 MB)")
              .arg(BenchSupport::milliseconds(oursNs), 0, 'f', 0)
              .arg(QFileInfo(ours).size() / (1024 * 1024)));
    print(QStringLiteral("reference %1 ms (%2 MB)")
              .arg(BenchSupport::milliseconds(referenceNs), 0, 'f', 0)
              .arg(QFileInfo(referenceZip).size() / (1024 * 1024)));
    print(QStringLiteral("memory growth %1 MB (goal <= 64 MB)").arg(double(peak - before) / 1024, 0, 'f', 1));
    print(QStringLiteral("ratio %1 (goal <= 1.5)").arg(double(oursNs) / double(referenceNs), 0, 'f', 2));
    return 0;
}
