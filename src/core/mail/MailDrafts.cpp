/*
 * Prepares e-mail drafts with PDF attachments for billing documents, reminders, job reports and
 * power curves. Each maker reads the billing settings, writes its PDFs through temporaryPDF(),
 * which checks and creates the private folders, and then fills a draft from the template texts.
 * The PDF comes before the texts, so a failed write ends the call with an error. Nothing is
 * recorded while drafting: changes to a billing document wait in onSent, which looks the document
 * up again when it is called.
 */
#include "MailDrafts.h"

#include "MailTemplates.h"

#include "billing/BillingService.h"
#include "library/PowerCurve.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/Clock.h"
#include "platform/SafeName.h"
#include "platform/UuidText.h"
#include "print/DocumentPDF.h"
#include "print/JobSheet.h"
#include "print/JobSheetPDF.h"
#include "print/PDFRenderer.h"
#include "print/PowerCurvePDF.h"
#include "print/PowerCurveSheet.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace MailDrafts {

namespace {

// A folder of the user's own that nobody else may enter, and not a link to somewhere else.
bool isPrivateFolder(const QString& path)
{
    struct stat info { };
    // lstat describes a link itself and not its target, so a link fails the directory test below.
    // The mask 0077 covers the rights of group and others: mode 0700 passes, while 0750 leaves
    // 0050 and is refused.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 0077) == 0;
}

bool makePrivateFolder(const QString& path)
{
    // mkdir fails when the name already exists, even as a link, so success means that this call
    // made the folder. The process's umask can only take rights away from 0700.
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0;
}

const Clock& clockOf(const Environment& environment)
{
    // The static clock lives until the program ends, so onDocument() may keep its address in a
    // completion. A clock given in the environment must likewise outlive the drafts made with it.
    static const SystemClock system;
    return environment.clock ? *environment.clock : system;
}

FileResult<QString> documentPDF(const std::shared_ptr<const BillingDocument>& document, const QString& root)
{
    // The lambda may capture by reference because temporaryPDF() calls it before returning and
    // does not keep it. The two makers below rely on the same.
    return temporaryPDF(
        DocumentPDF::defaultName(*document),
        [&document](const QString& path) {
            return PDFRenderer::writePages(DocumentPDF::pages(document), PDFRenderer::a4, path);
        },
        root);
}

FileResult<QString> jobSheetPDF(const std::shared_ptr<const Job>& job, const QString& root)
{
    return temporaryPDF(
        JobSheetPDF::defaultName(*job),
        [&job](
            const QString& path) { return PDFRenderer::write(JobSheet::standard(job).view(), PDFRenderer::a4, path); },
        root);
}

FileResult<QString> powerCurvePDF(const std::shared_ptr<const Job>& job, const PowerCurve& curve, const QString& root)
{
    return temporaryPDF(
        PowerCurvePDF::defaultName(*job),
        [&job, &curve](const QString& path) {
            return PDFRenderer::write(PowerCurveSheet::standard(job, curve).view(), PDFRenderer::a4, path);
        },
        root);
}

QString rootOf(const Environment& environment)
{
    return environment.temporaryRoot.isEmpty() ? temporaryRoot() : environment.temporaryRoot;
}

QString clientEmail(const Job& job)
{
    const auto vehicle = job.vehicle();
    const auto client = vehicle ? vehicle->client() : nullptr;
    // A job without a vehicle, or a vehicle without a client, gives an empty address, which a
    // draft allows.
    return client ? client->email() : QString();
}

// A completion that changes the document of that uuid, if the library still holds it when the e-mail has left.
std::function<void(bool)> onDocument(
    const Environment& environment, const QString& uuid, std::function<void(BillingDocument&, const QDateTime&)> change)
{
    // The completion may run long after drafting. The QPointer turns null if the context is
    // destroyed meanwhile, and the uuid avoids holding on to a document that may have been
    // deleted. The ignored bool means that a hand-over to the mail program counts as sent.
    return [context = QPointer<ModelContext>(environment.context), clock = &clockOf(environment), uuid,
               change = std::move(change)](bool) {
        if (!context)
            return;
        // The clock is read here, so the recorded time is that of the sending and not of the
        // draft.
        if (const auto found = BillingService::find(uuid, *context))
            change(*found, clock->now());
    };
}

} // namespace

QString temporaryRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

FileResult<QString> temporaryPDF(
    const QString& name, const std::function<FileResult<void>(const QString&)>& write, const QString& root)
{
    // Both paths are built before the checks so that the errors can name the folder. The empty
    // root is refused below because QDir would take it for the current directory.
    const QString sending = QDir(root).filePath(QStringLiteral("envois"));
    const QString folder = QDir(sending).filePath(UuidText::make());
    if (root.isEmpty() || !isPrivateFolder(root))
        return FileError{FileError::Code::cannotCreateFolder, folder};
    // An existing folder is accepted only if it is already private; its mode is never repaired, as
    // mkdir then fails and the call ends with an error. A folder just made is checked again before
    // use.
    if (!isPrivateFolder(sending) && !(makePrivateFolder(sending) && isPrivateFolder(sending)))
        return FileError{FileError::Code::cannotCreateFolder, folder};
    if (!makePrivateFolder(folder))
        return FileError{FileError::Code::cannotCreateFolder, folder};
    // A folder of its own lets each PDF keep its plain name, which the recipient sees, without
    // clashing with another draft's file.
    const QString path = QDir(folder).filePath(SafeName::clean(name));
    if (const FileResult<void> written = write(path); !written)
        return written.error();
    return path;
}

FileResult<MailDraft> document(const std::shared_ptr<const BillingDocument>& document, const Environment& environment,
    const std::optional<QString>& acceptURL)
{
    // The context must not be null here; only the completion copes with one that has gone.
    const auto settings = BillingService::currentSettings(*environment.context);
    FileResult<QString> pdf = documentPDF(document, rootOf(environment));
    if (!pdf)
        return pdf.error();
    const MailTemplates::Text text = MailTemplates::document(*document, *settings, acceptURL);
    MailDraft draft;
    draft.to = document->buyerInfo().email;
    draft.subject = text.subject;
    draft.body = text.body;
    draft.attachments = {pdf.value()};
    draft.onSent = onDocument(
        environment, document->uuid(), [](BillingDocument& found, const QDateTime& now) { found.setSentAt(now); });
    return draft;
}

FileResult<MailDraft> reminder(const std::shared_ptr<const BillingDocument>& invoice, const Environment& environment)
{
    const auto settings = BillingService::currentSettings(*environment.context);
    const qint64 count = invoice->reminderCount();
    // A count of 0 gives level 1, 1 gives level 2, and 2 or more gives level 3.
    const int level = count >= 2 ? 3 : count == 1 ? 2 : 1;
    FileResult<QString> pdf = documentPDF(invoice, rootOf(environment));
    if (!pdf)
        return pdf.error();
    const MailTemplates::Text text = MailTemplates::reminder(*invoice, level, *settings);
    MailDraft draft;
    draft.to = invoice->buyerInfo().email;
    draft.subject = text.subject;
    draft.body = text.body;
    draft.attachments = {pdf.value()};
    // The level is fixed at drafting and stored as it is, not added to the count, so running the
    // completion twice does not skip a level.
    draft.onSent = onDocument(environment, invoice->uuid(), [level](BillingDocument& found, const QDateTime& now) {
        found.setReminderCount(level);
        found.setLastReminderAt(now);
    });
    return draft;
}

FileResult<MailDraft> jobReport(const std::shared_ptr<const Job>& job, const Environment& environment)
{
    const auto settings = BillingService::currentSettings(*environment.context);
    const QString root = rootOf(environment);
    FileResult<QString> sheet = jobSheetPDF(job, root);
    if (!sheet)
        return sheet.error();
    QStringList attachments{sheet.value()};
    // A job without a complete set of figures still gets its report, with the sheet alone. When
    // there is a curve but its PDF fails, the whole report fails.
    if (const auto curve = PowerCurve::make(*job)) {
        FileResult<QString> chart = powerCurvePDF(job, *curve, root);
        if (!chart)
            return chart.error();
        attachments.append(chart.value());
    }
    // The second argument tells the template whether the curve was attached, so the text matches
    // the attachments.
    const MailTemplates::Text text = MailTemplates::jobReport(*job, attachments.size() > 1, *settings);
    MailDraft draft;
    draft.to = clientEmail(*job);
    draft.subject = text.subject;
    draft.body = text.body;
    draft.attachments = attachments;
    // An empty lambda and not an unset function, since calling an empty std::function throws.
    draft.onSent = [](bool) {};
    return draft;
}

FileResult<std::optional<MailDraft>> powerCurve(const std::shared_ptr<const Job>& job, const Environment& environment)
{
    // Tested before anything is written. A missing curve is a success holding an empty optional,
    // which callers must tell apart from an error.
    const auto curve = PowerCurve::make(*job);
    if (!curve)
        return std::optional<MailDraft>();
    const auto settings = BillingService::currentSettings(*environment.context);
    FileResult<QString> chart = powerCurvePDF(job, *curve, rootOf(environment));
    if (!chart)
        return chart.error();
    const MailTemplates::Text text = MailTemplates::powerCurve(*job, *settings);
    MailDraft draft;
    draft.to = clientEmail(*job);
    draft.subject = text.subject;
    draft.body = text.body;
    draft.attachments = {chart.value()};
    draft.onSent = [](bool) {};
    return std::optional<MailDraft>(std::move(draft));
}

} // namespace MailDrafts
