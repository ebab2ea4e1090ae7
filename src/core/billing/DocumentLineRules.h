#pragma once

#include "model/DocumentLine.h"
#include "model/VatMode.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

class BillingDocument;
class BillingSettings;
class Client;
class Job;

// The rules of the document editor's lines: the range of what may be typed, the edits that find their line by
// id, the jobs a client's document can take as lines, and the texts of a read-only row.
namespace DocumentLineRules {

// What a typed value may be. Within them a line's net stays exact in a double (below 2^53 cents) and even tens of
// thousands of lines at the highest rate keep the document's total within 64-bit cents.
inline constexpr double maxQuantity = 1'000'000;
inline constexpr qint64 maxUnitCents = 100'000'000; // 1 000 000,00 €
inline constexpr double maxDiscountPercent = 100; // beyond, the line would turn negative

bool acceptsQuantity(double quantity);
bool acceptsUnitCents(qint64 cents);
bool acceptsDiscount(double percent);

// A new empty line: quantity 1, no price, the default VAT rate of the settings.
DocumentLine emptyLine(const BillingSettings& settings);

// Changes the line of that id in the document's current lines; a line that is gone takes no write. False when
// nothing was written.
bool updateLine(BillingDocument& document, const QUuid& id, const std::function<void(DocumentLine&)>& change);
// Removes every line of that id; the others keep their order.
void removeLine(BillingDocument& document, const QUuid& id);

// A job of the client with the label of its entry in the add-intervention menu.
struct JobEntry {
    std::shared_ptr<Job> job;
    QString label; // date — title — vehicle
};
// The client's jobs, newest first; jobs of one date keep the client's order.
QList<JobEntry> jobEntries(const Client& client);
// Appends the job's line; gives the document the job's vehicle label when it has none yet.
void addJob(BillingDocument& document, const Job& job, const BillingSettings& settings);

// The texts of a row's cells, left to right after the description.
struct Cells {
    QString quantity;
    QString unitPrice;
    QString discount;
    QString vat;
    QString total;
    friend bool operator==(const Cells&, const Cells&) = default;
};
// As a numbered document shows them.
Cells readOnlyCells(const DocumentLine& line, VatMode mode);
// As the entry fields of a draft show them while no one types in them: the rate empty when it is not one of the
// picker's.
Cells fieldCells(const DocumentLine& line);

} // namespace DocumentLineRules
