#pragma once

#include <QString>

#include <optional>

class BillingDocument;
class BillingSettings;
class Job;

// Every French text the workshop sends to a client: the subject and body of the e-mails of a document, of the three
// payment reminders, of the job report and of the power curve, and the one-line messages of the job record. Bodies
// are lines joined by single line feeds, without one at the end. Nothing here writes or fails.
namespace MailTemplates {

struct Text {
    QString subject;
    QString body;

    friend bool operator==(const Text&, const Text&) = default;
};

// A quote, invoice or credit note; the link (a quote's online acceptance) is used for a quote only.
Text document(
    const BillingDocument& document, const BillingSettings& settings, const std::optional<QString>& acceptURL);
// A payment reminder of an invoice: level 1, 2, or any other value read as 3.
Text reminder(const BillingDocument& invoice, int level, const BillingSettings& settings);
// The car is ready: the job sheet, and the power curve when withCurve.
Text jobReport(const Job& job, bool withCurve, const BillingSettings& settings);
Text powerCurve(const Job& job, const BillingSettings& settings);
// "ready", "confirm", "reminder"; any other kind gives the greeting and the signer alone.
QString quickMessage(const Job& job, const QString& kind, const BillingSettings& settings);

} // namespace MailTemplates
