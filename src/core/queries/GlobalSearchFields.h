#pragma once

#include <QString>

#include <functional>

class BillingDocument;
class Client;
class Expense;
class Job;
class Record;

// The searched fields of each kind of record, joined as a match of the global search reads them. The vehicle's are
// the vehicle list's, which keeps empty fields: as no token holds a space, an extra space between two fields changes
// no match.
namespace GlobalSearchFields {

QString clientText(const Client& client);
QString jobText(const Job& job);
QString documentText(const BillingDocument& document);
QString expenseText(const Expense& expense);

// The same texts appended to into: read for every record of a kind, end to end, without a text of their own.
void appendClientText(const Client& client, QString& into);
void appendJobText(const Job& job, QString& into);
void appendDocumentText(const BillingDocument& document, QString& into);
void appendExpenseText(const Expense& expense, QString& into);

// For a changed client, calls back each of its documents, whose buyer label reads the client when the document
// keeps no buyer of its own.
void documentsReading(Record& changed, const std::function<void(Record&)>& reader);

} // namespace GlobalSearchFields
