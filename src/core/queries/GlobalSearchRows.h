#pragma once

#include "GlobalSearch.h"

class BillingDocument;
class Record;
class Vehicle;

// What a hit of the global search shows of its record: its title, the line under it, its symbol and kind.
namespace GlobalSearchRows {

// The buyer a document names: its company, else its name.
QString buyerLabel(const BillingDocument& document);

// The full name of the vehicle's owner; empty without vehicle or owner.
QString ownerName(const Vehicle* vehicle);

// The title of a client, vehicle, job, billing document or expense, by which hits of one rank are ordered.
QString title(const Record& record);

// The hit of the record, of that rank, with its title as title() made it.
GlobalSearch::Hit hit(const Record& record, int rank, const QString& title);

} // namespace GlobalSearchRows
