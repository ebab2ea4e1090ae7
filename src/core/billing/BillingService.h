#pragma once

#include "account/APIClient.h"
#include "billing/ValidationError.h"
#include "model/DocumentKind.h"
#include "model/DocumentLine.h"
#include "model/DocumentStatus.h"

#include <QDateTime>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class BillingDocument;
class BillingSettings;
class Client;
class Clock;
class Job;
class ModelContext;
class Settings;
class Vehicle;

// The rules of quotes, invoices and credit notes: drafting, validation with its number, invoices from quotes,
// credit notes, payments and quote outcomes. Everything runs on the GUI thread and works on the records of the
// given context; only the validation saves it, everything else is kept by the store's automatic save.
namespace BillingService {

// ---- Drafting

// An empty draft of a kind for a client (or none), with the VAT mode and payment terms of the billing settings,
// inserted into the context.
std::shared_ptr<BillingDocument> newDraft(
    DocumentKind kind, const std::shared_ptr<Client>& client, ModelContext& context);

// A draft for the client of the job's vehicle holding one line for the job, with the job's date as service date
// and the vehicle's label.
std::shared_ptr<BillingDocument> draft(const Job& job, DocumentKind kind, ModelContext& context);

// The line of a job: its title (and on a second line the vehicle's name, engine and plate), quantity 1, the job's
// price before VAT at the default rate, that rate.
DocumentLine line(const Job& job, const BillingSettings& settings);

// Name, plate in capitals and VIN of a vehicle, the empty ones left out, joined with " · "; empty without one.
QString vehicleLabel(const Vehicle* vehicle);

// The first document of the context with this uuid; none without a uuid or when none has it.
std::shared_ptr<BillingDocument> find(const std::optional<QString>& uuid, const ModelContext& context);

// The billing settings of the context, for the account whose library it was opened on (the oldest record without one).
std::shared_ptr<BillingSettings> currentSettings(ModelContext& context);
// Net plus VAT of the document's lines, held at the 64-bit range's ends.
qint64 grossCents(const BillingDocument& document);

// ---- Validation

// The account server as the validation reaches it. settings holds the numbering requests still owed to the server
// (see PendingNumbering) and must outlive the validation; it may be null.
struct NumberingServer {
    APIClient api;
    QString token;
    Settings* settings = nullptr;
    // Brings the library up to date with the account; gives false when the account could not be read. A credit note
    // asks for it before its number, so that what another desk has credited meanwhile counts; unset, it is skipped.
    std::function<QCoro::Task<bool>()> catchUp = {};
};

// Checks a draft, gives it the next number of its series and dates it today: the server's number when a server is
// given, else the local counters of the billing settings (updated in the same save as the document). Freezes buyer
// and seller, sets the due date and payment reference of an invoice or the validity of a quote, marks the quote of
// an invoice invoiced, adds a credit note to its invoice's credited amount, and saves the context. With a server, a
// credit note is checked again once the library is up to date with the account, before its number is asked for.
//
// While the document waits for its number it counts as being validated (isValidating); afterwards it is found
// again by its uuid and checked again, so what gets numbered is what passed the checks. A failure changes nothing,
// except a failed save, which leaves the changes pending in the context.
//
// The clock is read before the first wait; the context may go away during the wait.
QCoro::Task<ValidationResult> validate(std::shared_ptr<BillingDocument> document, ModelContext* context,
    const Clock& clock, std::optional<NumberingServer> server);

// Whether a validation of the document is under way: its editor is then read-only and it cannot be deleted.
bool isValidating(const BillingDocument& document);

// The key of a numbering series: the kind's raw text, "|" and the period.
QString counterKey(DocumentKind kind, const QString& period);

// ---- Life after validation

// A new invoice draft with the quote's client, lines (new ids), VAT mode, vehicle label, service date and notes,
// linked to the quote.
std::shared_ptr<BillingDocument> invoice(const BillingDocument& quote, ModelContext& context);

// A new credit note draft with the invoice's client, lines (new ids), VAT mode, vehicle label and buyer snapshot,
// linked to the invoice.
std::shared_ptr<BillingDocument> creditNote(const BillingDocument& invoice, ModelContext& context);

// Sets an issued invoice's or credit note's status from what has been credited and paid; drafts and quotes stay.
void refreshStatus(BillingDocument& document);

// Records the total paid so far (an amount below 0 counts as 0) and its date (none when nothing is paid).
void recordPayment(BillingDocument& document, qint64 cents, const QDateTime& date);

// Sets the outcome of a numbered quote that is not invoiced; anything else stays as it is.
void setQuoteOutcome(BillingDocument& document, DocumentStatus status);

} // namespace BillingService
