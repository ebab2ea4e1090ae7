/*
 * Makes billing drafts from scratch, from jobs and from earlier documents, turns them into
 * numbered documents, and keeps their status in step with payments and credits. Validation checks
 * the draft, fixes its number series and date, draws a counter from the local settings or from the
 * server, and then writes everything in one step that ends with a save. The server path suspends,
 * so after a wait the document is looked up again and its content checked again before it is
 * numbered. Status after that is derived from the total, the credited amount and the paid amount.
 */
#include "BillingService.h"

#include "billing/Numbering.h"
#include "billing/PendingNumbering.h"
#include "library/FileStore.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/DocumentTotals.h"
#include "model/DocumentValidations.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/Clock.h"
#include "platform/Rounding.h"

#include <QPointer>

#include <algorithm>
#include <limits>
#include <utility>

namespace BillingService {

namespace {

const QString separator = QStringLiteral(" · ");

// The list is taken by value, so the source document keeps its own line ids while the copy gets
// fresh ones.
QList<DocumentLine> withNewIds(QList<DocumentLine> lines)
{
    for (DocumentLine& copy : lines)
        copy.id = QUuid::createUuid();
    return lines;
}

// The uuid is what later lookups use; the number and date are copied beside it and can be read
// without finding the source.
void linkTo(BillingDocument& draft, const BillingDocument& source)
{
    draft.setRelatedUUID(source.uuid());
    draft.setRelatedNumber(source.number());
    draft.setRelatedDate(source.issueDate());
}

// ---- The checks

// A line left as "Ajouter une ligne" made it, or emptied again: nothing to read and nothing to pay. It never reaches
// a numbered document.
bool isBlank(const DocumentLine& line)
{
    // Both conditions must hold: a line with text but no price is kept as a remark, and a priced
    // line without text still counts.
    return line.description.trimmed().isEmpty() && line.netCents() == 0;
}

bool hasContent(const BillingDocument& document)
{
    const QList<DocumentLine> lines = document.lines();
    return std::any_of(lines.begin(), lines.end(), [](const DocumentLine& line) { return !isBlank(line); });
}

void dropBlankLines(BillingDocument& document)
{
    QList<DocumentLine> lines = document.lines();
    // The lines are written back only if something was removed, so a document without blank lines
    // is left untouched.
    if (lines.removeIf(isBlank) > 0)
        document.setLines(lines);
}

// The checks of the document's own content, the credit note's invoice included: what must hold both before the
// number is asked for and once it has arrived. Gives the invoice a credit note credits.
Result<std::shared_ptr<BillingDocument>, BillingError> checkContent(
    const BillingDocument& document, const BillingSettings& settings, const ModelContext& context)
{
    using Code = BillingError::Code;
    // The first failing check decides the message, so the order matters. A number already present
    // is also what stops a document numbered during a wait from being numbered twice.
    if (document.number())
        return BillingError::of(Code::notDraft);
    if (!hasContent(document))
        return BillingError::of(Code::noLines);
    const qint64 total = grossCents(document);
    // Lines that cancel each other out end here too, for example 5000 and -5000 cents.
    if (total == 0)
        return BillingError::of(Code::zeroTotal);
    const bool isCredit = document.kind() == DocumentKind::credit;
    if (isCredit && total < 0)
        return BillingError::of(Code::creditNotPositive);
    // Either one is enough: a credit note carries the buyer copied from its invoice even when the
    // client is absent.
    if (!document.client() && !document.buyer())
        return BillingError::of(Code::noBuyer);
    if (const QStringList missing = settings.missingSellerFields(); !missing.isEmpty())
        return BillingError::sellerIncomplete(missing);
    // A null pointer is a success here and means that there is no invoice to update.
    if (!isCredit)
        return std::shared_ptr<BillingDocument>();

    auto credited = find(document.relatedUUID(), context);
    // A related document of another kind is as good as none: only an invoice can be credited.
    if (!credited || !credited->number() || credited->kind() != DocumentKind::invoice)
        return BillingError::of(Code::invoiceNotIssued);
    qint64 available = 0;
    // Subtracting a negative credited amount can only overflow upwards and a positive one only
    // downwards, so its sign tells which end to hold. Normally an invoice of 12100 cents with 2100
    // credited leaves 10000: a credit note of 10000 passes and one of 10001 is refused.
    if (__builtin_sub_overflow(grossCents(*credited), credited->creditedCents(), &available))
        available
            = credited->creditedCents() < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    if (available < total)
        return BillingError::creditTooHigh(available);
    return credited;
}

// Where the number comes from: the kind's pattern as it was when the validation began, its period at the issue
// date, and the lowest counter the series may use.
struct Series {
    QString pattern;
    QDateTime issueDate;
    QString period;
    qint64 minimum = 1;
};

Result<Series, BillingError> series(DocumentKind kind, const BillingSettings& settings, const QDateTime& now)
{
    Series result;
    result.pattern = settings.pattern(kind);
    // The pattern is checked before a period or number is made from it, and before a counter is
    // drawn.
    if (const auto problem = Numbering::problem(result.pattern))
        return BillingError::invalidPattern(*problem);
    // Midnight of the local day; the period, the number and the due or validity date are all
    // worked out from this one value.
    result.issueDate = now.toLocalTime().date().startOfDay();
    result.period = Numbering::period(result.pattern, result.issueDate);
    result.minimum = std::max<qint64>(settings.start(kind), 1);
    return result;
}

// The next number of the series, or nothing when the counter is at the end of its range: handing out the last
// number again would give two documents one number.
std::optional<qint64> drawLocalCounter(BillingSettings& settings, const QString& key, qint64 minimum)
{
    QMap<QString, qint64> counters = settings.localCounters();
    const qint64 last = counters.value(key, 0);
    if (last == std::numeric_limits<qint64>::max())
        return std::nullopt;
    // The minimum can push the series forward but never back: last 7 with minimum 100 gives 100,
    // last 150 with minimum 100 gives 151. An unused key starts from 0. The save is left to issue.
    const qint64 counter = std::max(last + 1, minimum);
    counters.insert(key, counter);
    settings.setLocalCounters(counters);
    return counter;
}

// Numbers, dates and freezes the document and updates the document it comes from, then saves.
ValidationResult issue(BillingDocument& document, const std::shared_ptr<BillingDocument>& credited,
    const BillingSettings& settings, const Series& series, qint64 counter, ModelContext& context)
{
    dropBlankLines(document);
    document.setCounter(counter);
    document.setPeriod(series.period);
    document.setNumber(Numbering::format(series.pattern, counter, series.issueDate));
    document.setIssueDate(series.issueDate);
    // A buyer already set, such as the one a credit note takes from its invoice, is kept;
    // otherwise the buyer's details are fixed now, so later changes to the client do not reach the
    // document.
    if (!document.buyer())
        document.setBuyer(document.buyerInfo());
    document.setSeller(settings.seller());
    switch (document.kind()) {
    case DocumentKind::invoice:
        // Terms are counted from the issue date, not from the draft's creation: 30 days from 1
        // March give 31 March.
        document.setDueDate(series.issueDate.addDays(document.paymentTermsDays()));
        document.setStructuredReference(
            Numbering::paymentReference(series.period, series.issueDate.date().year(), counter));
        break;
    case DocumentKind::quote:
        document.setValidUntil(series.issueDate.addDays(settings.quoteValidityDays()));
        break;
    case DocumentKind::credit:
        break;
    }
    document.setStatus(DocumentStatus::issued);

    if (document.kind() == DocumentKind::invoice) {
        const auto quote = find(document.relatedUUID(), context);
        // The related document is checked for its kind, since only a quote may take the invoiced
        // status.
        if (quote && quote->kind() == DocumentKind::quote)
            quote->setStatus(DocumentStatus::invoiced);
    }
    if (credited) {
        // The credited amount must be raised before the status is refreshed, because the status is
        // computed from it.
        credited->setCreditedCents(Rounding::saturatingAdd(credited->creditedCents(), grossCents(document)));
        refreshStatus(*credited);
    }

    if (const auto saved = context.save(); !saved)
        return ValidationError(saved.error());
    return {};
}

ValidationError failure(BillingError::Code code)
{
    return BillingError::of(code);
}

// The document as the store holds it after a wait, found again by its uuid when it left; none when it or the store
// has gone.
std::shared_ptr<BillingDocument> again(
    std::shared_ptr<BillingDocument> document, const QPointer<ModelContext>& store, const QString& uuid)
{
    // The store is tested first because the lines below use it. A document that was deleted or
    // moved to another context is replaced by the one the store now holds under the uuid.
    if (!store)
        return nullptr;
    if (document->isDeleted() || document->modelContext() != store)
        return find(uuid, *store);
    return document;
}

ValidationError fromServer(const APIError& error)
{
    // A timeout is also a network error, so it has to be tested before the general case. Errors of
    // other kinds are passed on as they came.
    if (error.kind == APIError::Kind::network && error.transport == APIError::Transport::timedOut)
        return failure(BillingError::Code::serverTimedOut);
    if (error.kind == APIError::Kind::network)
        return failure(BillingError::Code::needsConnection);
    return error;
}

} // namespace

qint64 grossCents(const BillingDocument& document)
{
    // The VAT mode takes part in the total, so changing it on a draft can change the result of the
    // checks that use this amount.
    const DocumentTotals totals(document.lines(), document.vatMode());
    return Rounding::saturatingAdd(totals.netCents, totals.vatCents());
}

std::shared_ptr<BillingSettings> currentSettings(ModelContext& context)
{
    return BillingSettings::current(context, FileStore::accountNumber(context));
}

// ---- Drafting

std::shared_ptr<BillingDocument> newDraft(
    DocumentKind kind, const std::shared_ptr<Client>& client, ModelContext& context)
{
    const auto settings = currentSettings(context);
    auto document = std::make_shared<BillingDocument>(kind);
    // The VAT mode and payment terms are copied into the draft now, and issue reads the terms from
    // the document; a quote's validity, by contrast, is read from the settings when it is issued.
    document->setVatMode(settings->vatMode());
    document->setPaymentTermsDays(settings->paymentTermsDays());
    context.insert(document);
    document->setClient(client);
    return document;
}

std::shared_ptr<BillingDocument> draft(const Job& job, DocumentKind kind, ModelContext& context)
{
    const auto settings = currentSettings(context);
    const auto vehicle = job.vehicle();
    // A job without a vehicle gives a draft without a client, which validation refuses until a
    // buyer is chosen.
    auto document = newDraft(kind, vehicle ? vehicle->client() : nullptr, context);
    document->setLines({line(job, *settings)});
    document->setServiceDate(job.date());
    document->setVehicleLabel(vehicleLabel(vehicle.get()));
    return document;
}

DocumentLine line(const Job& job, const BillingSettings& settings)
{
    DocumentLine result;
    result.description = job.title();
    if (const auto vehicle = job.vehicle()) {
        QStringList parts;
        for (const QString& part : {vehicle->displayName(), vehicle->engine(), vehicle->plate().toUpper()}) {
            if (!part.isEmpty())
                parts.append(part);
        }
        result.description += u'\n' + parts.join(separator);
    }
    result.quantity = 1;
    result.vatRate = settings.defaultVatRate();
    result.discountPercent = 0;
    if (const auto price = job.price()) {
        // In the standard mode a price of 121 at 21 % becomes 12100 / 1.21 = 10000 net cents, and
        // a price of 100 becomes 8264.46, rounded to 8264. In the other modes the price is taken
        // whole as the net amount.
        double cents = *price * 100;
        // The job's price is what the client pays; only the standard mode holds VAT in it.
        if (settings.vatMode() == VatMode::standard)
            cents /= 1 + settings.defaultVatRate() / 100;
        result.unitCents = Rounding::halfAwayFromZero(cents);
    } else {
        // A job without a price still gets its line, at zero; if it stays the sole line,
        // validation stops on the zero total.
        result.unitCents = 0;
    }
    return result;
}

QString vehicleLabel(const Vehicle* vehicle)
{
    if (!vehicle)
        return {};
    QStringList parts;
    // Unlike the text of a line, this label carries the VIN and not the engine. Empty parts are
    // skipped so that no separator stands alone.
    for (const QString& part : {vehicle->displayName(), vehicle->plate().toUpper(), vehicle->vin()}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(separator);
}

std::shared_ptr<BillingDocument> find(const std::optional<QString>& uuid, const ModelContext& context)
{
    // A missing uuid and a uuid without a match both give null, so callers test one result.
    if (!uuid)
        return nullptr;
    const auto found = context.fetch(FetchDescriptor<BillingDocument>::where(&BillingDocument::uuid, *uuid));
    return found.isEmpty() ? nullptr : found.first();
}

// ---- Validation

QCoro::Task<ValidationResult> validate(std::shared_ptr<BillingDocument> document, ModelContext* context,
    const Clock& clock, std::optional<NumberingServer> server)
{
    // The clock is read once, before any wait, so a reply that arrives after midnight still gets
    // the date and period the number was asked for.
    const QDateTime now = clock.now();
    const QPointer<ModelContext> store(context);
    if (!document || !context)
        co_return failure(BillingError::Code::documentGone);
    if (isValidating(*document))
        co_return failure(BillingError::Code::validationInProgress);

    auto settings = currentSettings(*context);
    const auto checked = checkContent(*document, *settings, *context);
    if (!checked)
        co_return ValidationError(checked.error());
    const DocumentKind kind = document->kind();
    const auto planned = series(kind, *settings, now);
    if (!planned)
        co_return ValidationError(planned.error());
    const QString key = counterKey(kind, planned->period);

    if (!server) {
        // The local counter moves only after the checks have passed, so a refused document uses up
        // no number. Nothing suspends between the checks and issue on this path, so no second
        // check is needed.
        const std::optional<qint64> counter = drawLocalCounter(*settings, key, planned->minimum);
        if (!counter)
            co_return failure(BillingError::Code::counterExhausted);
        co_return issue(*document, checked.value(), *settings, *planned, *counter, *context);
    }

    // Copied before the first wait, because the document may be gone afterwards and the uuid is
    // then the way to find it again.
    const QString uuid = document->uuid();
    // The mark lives until the coroutine ends, whichever return it takes, and covers the waits
    // during which a second validation could be started.
    const DocumentValidations::Mark mark(context, uuid);
    // The amount left to credit depends on credits made elsewhere, so the invoice is brought up to
    // date first and the content checked again before a number is requested.
    if (kind == DocumentKind::credit && server->catchUp) {
        const bool caughtUp = co_await server->catchUp();
        // This comes before the result of the catch-up is read: it also establishes that the store
        // still exists, which the lines after it rely on.
        document = again(document, store, uuid);
        if (!document)
            co_return failure(BillingError::Code::documentGone);
        if (!caughtUp)
            co_return failure(BillingError::Code::invoiceNotUpToDate);
        const auto fresh = checkContent(*document, *currentSettings(*store), *store);
        if (!fresh)
            co_return ValidationError(fresh.error());
    }
    const std::optional<qint64> account = FileStore::accountNumber(*store);
    if (server->settings && account) {
        // This wait must succeed before a number is requested. The request that follows uses only
        // values held by the coroutine, so the document is not looked up again in between.
        const auto ensured
            = co_await PendingNumbering::send(server->api, server->settings, *account, server->token, key);
        if (!ensured)
            co_return fromServer(ensured.error());
    }
    // The uuid goes with the request so that asking again for the same document, after a timeout
    // for instance, gives the same number.
    const auto drawn
        = co_await server->api.numberingNext(rawText(kind), planned->period, planned->minimum, uuid, server->token);
    if (!drawn)
        co_return fromServer(drawn.error());

    // Anything may have happened to the store during the wait: take the document as it is now.
    document = again(document, store, uuid);
    if (!document)
        co_return failure(BillingError::Code::documentGone);
    // Settings are read afresh for the seller data and the checks, but the pattern and period stay
    // those planned at the start: the counter was drawn for that series and would not fit another.
    settings = currentSettings(*store);
    const auto rechecked = checkContent(*document, *settings, *store);
    if (!rechecked)
        co_return ValidationError(rechecked.error());
    co_return issue(*document, rechecked.value(), *settings, *planned, drawn.value(), *store);
}

bool isValidating(const BillingDocument& document)
{
    return DocumentValidations::isUnderWay(document);
}

QString counterKey(DocumentKind kind, const QString& period)
{
    // Kind and period together separate the series: quotes and invoices of the same period count
    // independently, and a new period starts a new count.
    return rawText(kind) + u'|' + period;
}

// ---- Life after validation

std::shared_ptr<BillingDocument> invoice(const BillingDocument& quote, ModelContext& context)
{
    auto made = newDraft(DocumentKind::invoice, quote.client(), context);
    made->setLines(withNewIds(quote.lines()));
    // Replaces the mode newDraft took from the settings, so the invoice keeps the quote's VAT
    // treatment. Payment terms stay those of the settings.
    made->setVatMode(quote.vatMode());
    made->setVehicleLabel(quote.vehicleLabel());
    made->setServiceDate(quote.serviceDate());
    made->setNotes(quote.notes());
    linkTo(*made, quote);
    return made;
}

std::shared_ptr<BillingDocument> creditNote(const BillingDocument& invoice, ModelContext& context)
{
    auto made = newDraft(DocumentKind::credit, invoice.client(), context);
    // The note starts as a credit for the whole invoice; lines can be reduced while it is a draft,
    // and validation compares its total with what is still open.
    made->setLines(withNewIds(invoice.lines()));
    made->setVatMode(invoice.vatMode());
    made->setVehicleLabel(invoice.vehicleLabel());
    made->setBuyer(invoice.buyer());
    linkTo(*made, invoice);
    return made;
}

void refreshStatus(BillingDocument& document)
{
    if (!document.number())
        return;
    const qint64 total = grossCents(document);
    switch (document.kind()) {
    case DocumentKind::quote:
        return;
    case DocumentKind::invoice:
        // Credited needs something credited: an invoice of a negative total is not credited by a payment.
        if (document.creditedCents() > 0 && document.creditedCents() >= total)
            document.setStatus(DocumentStatus::credited);
        else if (Rounding::saturatingAdd(document.creditedCents(), document.paidCents()) >= total)
            document.setStatus(DocumentStatus::paid);
        else
            document.setStatus(DocumentStatus::issued);
        return;
    case DocumentKind::credit:
        document.setStatus(document.paidCents() >= total ? DocumentStatus::paid : DocumentStatus::issued);
        return;
    }
}

void recordPayment(BillingDocument& document, qint64 cents, const QDateTime& date)
{
    // The amount replaces the earlier one rather than adding to it. Zero or a negative amount
    // clears the payment and its date, and the status follows.
    const qint64 paid = std::max<qint64>(cents, 0);
    document.setPaidCents(paid);
    document.setPaidDate(paid > 0 ? std::optional<QDateTime>(date) : std::nullopt);
    refreshStatus(document);
}

void setQuoteOutcome(BillingDocument& document, DocumentStatus status)
{
    // Drafts, other kinds and quotes already turned into an invoice are left unchanged without an
    // error, so an outcome cannot undo the invoiced status.
    if (document.kind() != DocumentKind::quote || !document.number() || document.status() == DocumentStatus::invoiced)
        return;
    document.setStatus(status);
}

} // namespace BillingService
