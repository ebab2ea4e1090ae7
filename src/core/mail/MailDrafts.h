#pragma once

#include "MailDraft.h"

#include "library/FileError.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BillingDocument;
class Clock;
class Job;
class ModelContext;

// The e-mails the system prepares: a quote, invoice or credit note, a payment reminder, the job report and the
// power curve. Each maker first writes its PDFs, each alone in a new folder "envois/<UUID>" of the user's private
// temporary folder, then takes its texts from MailTemplates. A folder or PDF that cannot be written gives the error
// and no draft; files written before the failure stay. Nothing deletes these files.
namespace MailDrafts {

struct Environment {
    ModelContext* context = nullptr; // the open library's, where the billing settings and the documents are
    const Clock* clock = nullptr; // the time a completion records; the system's when none
    QString temporaryRoot = {}; // the private folder that holds "envois"; temporaryRoot() when empty
};

// The user's runtime folder (XDG_RUNTIME_DIR): the user's own, mode 0700, emptied at each session.
QString temporaryRoot();

// Writes through write into "envois/<UUID>/name" under the root (the name made safe for one file) and gives the
// file's path. The root must be a real folder of the user's own that only the user can enter; "envois" and the
// new folder are made with that mode.
FileResult<QString> temporaryPDF(const QString& name, const std::function<FileResult<void>(const QString&)>& write,
    const QString& root = temporaryRoot());

// The document's e-mail; once sent (or handed to the mail program) the document found again by uuid gets its
// sentAt.
FileResult<MailDraft> document(const std::shared_ptr<const BillingDocument>& document, const Environment& environment,
    const std::optional<QString>& acceptURL = std::nullopt);
// The reminder of the level after the invoice's reminder count (at most 3); once sent, the invoice found again
// records that level and the time.
FileResult<MailDraft> reminder(const std::shared_ptr<const BillingDocument>& invoice, const Environment& environment);
// The job sheet, and the power curve when the job has one; records nothing.
FileResult<MailDraft> jobReport(const std::shared_ptr<const Job>& job, const Environment& environment);
// The power curve alone; nothing, and no file written, when the job has no curve.
FileResult<std::optional<MailDraft>> powerCurve(const std::shared_ptr<const Job>& job, const Environment& environment);

} // namespace MailDrafts
