#pragma once

#include "ExportProgress.h"
#include "billing/PeriodFigures.h"
#include "library/FileError.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class BillingDocument;
class Clock;
class ModelContext;
class Panels;
class Workspace;

// The accountant's package of one period: one ZIP with the CSV journals, statements and listings, a copy of every
// stored receipt, the electronic invoices and the PDFs, all under "Export comptable <fileLabel>/".
namespace AccountingExport {

// The writing of one PDF at a path. It may run on any thread: what it needs was read when it was made.
using PdfWriting = std::function<FileResult<void>(const QString& path)>;

// How the package gets the PDF of a document: its file name, and the reading, on the calling thread, of what the
// writing of the file needs. prepare gets the document in its library and its detached copy, which is all the
// writing may read of it; name gets the copy, on the writing thread.
struct PdfProducer {
    std::function<QString(const BillingDocument&)> name;
    std::function<PdfWriting(const BillingDocument& document, const std::shared_ptr<const BillingDocument>& copy)>
        prepare;
};
// The electronic invoice of a document as XML text, or nothing when the document cannot have one. It runs on the
// writing thread and gets the document's detached copy.
using UblProducer = std::function<std::optional<QString>(const BillingDocument&)>;

// The printed document's name and its A4 pages.
PdfProducer documentPdf();
// The Peppol UBL writer; a refused document gives nothing.
UblProducer peppolUbl();

// "Export comptable " and the period's file label.
QString packageName(const AccountingPeriod& period);

// Writes the package of the period to destination, replacing it only once the whole ZIP is written: on any failure
// an existing file there stays as it was. now dates the aged balance.
FileResult<void> write(const AccountingPeriod& period, const ModelContext& context, const QString& destination,
    const QDateTime& now, const PdfProducer& pdf = documentPdf(), const UblProducer& ubl = peppolUbl());

// Asks where to save the package, then reads the records here, each document into a detached copy, and renders and
// writes the package on a worker thread, reporting the documents done to progress (when given); shows the written
// file in the file manager. The worker reads nothing of the library, so a synchronisation or an edit meanwhile
// changes nothing in the package. A cancelled panel does nothing. The task goes on when whoever started it is
// gone: panels, workspace and context must outlive it. Gives the written file's path, none when the panel was
// cancelled.
QCoro::Task<FileResult<std::optional<QString>>> exportFile(AccountingPeriod period, const ModelContext& context,
    Panels& panels, Workspace& workspace, const Clock& clock, PdfProducer pdf = documentPdf(),
    UblProducer ubl = peppolUbl(), std::shared_ptr<ExportProgress> progress = nullptr);

} // namespace AccountingExport
