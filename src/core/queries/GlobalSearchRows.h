#pragma once

#include "GlobalSearch.h"
#include "GlobalSearchKinds.h"

class BillingDocument;
class Client;
class Expense;
class Job;
class Record;
class Vehicle;

// What a hit of the global search shows of its record: its title, the line under it, its symbol and kind.
namespace GlobalSearchRows {

// The buyer a document names: its company, else its name.
QString buyerLabel(const BillingDocument& document);

// The full name of the vehicle's owner; empty without vehicle or owner.
QString ownerName(const Vehicle* vehicle);

// The titles of each kind, by which hits of one rank are ordered.
QString clientTitle(const Client& client);
QString vehicleTitle(const Vehicle& vehicle);
QString jobTitle(const Job& job);
QString documentTitle(const BillingDocument& document);
QString expenseTitle(const Expense& expense);

// The rows of each kind, with their title as made above: the icon, the title, the line under it and the kind's label.
GlobalSearch::Hit clientRow(const Client& client, const QString& title);
GlobalSearch::Hit vehicleRow(const Vehicle& vehicle, const QString& title);
GlobalSearch::Hit jobRow(const Job& job, const QString& title);
GlobalSearch::Hit documentRow(const BillingDocument& document, const QString& title);
GlobalSearch::Hit expenseRow(const Expense& expense, const QString& title);

// The hit of a record of the kind, of that rank, with its title as the kind made it.
GlobalSearch::Hit hit(GlobalSearchKinds::Kind kind, const Record& record, int rank, const QString& title);

} // namespace GlobalSearchRows
