/*
 * Holds the current section and one selected record of each kind, and signals a change only when
 * the value really differs. Records are held weakly, so a selection never keeps one alive, and
 * both reading and comparing go through live, which treats a deleted record as absent. Each open
 * call selects the record and then switches the section.
 */
#include "Navigator.h"

#include "model/BillingDocument.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/Vehicle.h"

namespace {

// The lock alone is not enough: a record marked deleted can still be held elsewhere, so its flag
// is checked too.
template <typename T> std::shared_ptr<T> live(const std::weak_ptr<T>& slot)
{
    auto record = slot.lock();
    return record && !record->isDeleted() ? record : nullptr;
}

// Stores the record and tells whether the slot changed: two references to the same record are the same value, and
// a record that no longer exists counts as absent.
template <typename T> bool store(std::weak_ptr<T>& slot, const std::shared_ptr<T>& record)
{
    const std::shared_ptr<T> kept = record && !record->isDeleted() ? record : nullptr;
    // The old value is read through live before the slot is overwritten. If the selected record
    // was deleted meanwhile, setting null compares null with null and reports no change.
    const bool changed = live(slot) != kept;
    slot = kept;
    return changed;
}

} // namespace

std::shared_ptr<Client> Navigator::client() const
{
    return live(m_client);
}

std::shared_ptr<Vehicle> Navigator::vehicle() const
{
    return live(m_vehicle);
}

std::shared_ptr<Job> Navigator::job() const
{
    return live(m_job);
}

std::shared_ptr<BillingDocument> Navigator::document() const
{
    return live(m_document);
}

std::shared_ptr<Expense> Navigator::expense() const
{
    return live(m_expense);
}

// The new section is stored before the signal, so a handler that reads it back sees the new value.
// An empty optional differs from every section.
void Navigator::setSection(std::optional<AppSection> section)
{
    const bool changed = m_section != section;
    m_section = section;
    if (changed)
        emit sectionChanged();
}

void Navigator::setClient(const std::shared_ptr<Client>& client)
{
    if (store(m_client, client))
        emit clientChanged();
}

void Navigator::setVehicle(const std::shared_ptr<Vehicle>& vehicle)
{
    if (store(m_vehicle, vehicle))
        emit vehicleChanged();
}

void Navigator::setJob(const std::shared_ptr<Job>& job)
{
    if (store(m_job, job))
        emit jobChanged();
}

void Navigator::setDocument(const std::shared_ptr<BillingDocument>& document)
{
    if (store(m_document, document))
        emit documentChanged();
}

void Navigator::setExpense(const std::shared_ptr<Expense>& expense)
{
    if (store(m_expense, expense))
        emit expenseChanged();
}

// The record is set before the section, in this and the other overloads, so handlers of
// sectionChanged already find the new selection. Opening the record already selected in the
// current section emits nothing.
void Navigator::open(const std::shared_ptr<Client>& client)
{
    setClient(client);
    setSection(AppSection::clients);
}

void Navigator::open(const std::shared_ptr<Vehicle>& vehicle)
{
    setVehicle(vehicle);
    setSection(AppSection::vehicles);
}

void Navigator::open(const std::shared_ptr<Job>& job)
{
    setJob(job);
    setSection(AppSection::jobs);
}

void Navigator::open(const std::shared_ptr<BillingDocument>& document)
{
    setDocument(document);
    setSection(AppSection::billing);
}

void Navigator::open(const std::shared_ptr<Expense>& expense)
{
    setExpense(expense);
    setSection(AppSection::accounting);
}
