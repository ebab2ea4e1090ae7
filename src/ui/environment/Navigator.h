#pragma once

#include "environment/AppSection.h"

#include <QObject>

#include <memory>
#include <optional>

class BillingDocument;
class Client;
class Expense;
class Job;
class Vehicle;

// The shared navigation request: a screen that wants a record of another section shown leaves the record in the
// slot of its kind and asks for the section; the main window switches to it and the section's screen takes the
// record and empties the slot. Each field notifies its own signal, and only on a real change.
//
// The slots do not keep their records alive, and a record deleted meanwhile (freed, or deleted from its store)
// reads as an empty slot, so no screen ever reaches a record that is gone.
class Navigator : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    std::optional<AppSection> section() const { return m_section; }
    std::shared_ptr<Client> client() const;
    std::shared_ptr<Vehicle> vehicle() const;
    std::shared_ptr<Job> job() const;
    std::shared_ptr<BillingDocument> document() const;
    std::shared_ptr<Expense> expense() const;

    void setSection(std::optional<AppSection> section);
    void setClient(const std::shared_ptr<Client>& client);
    void setVehicle(const std::shared_ptr<Vehicle>& vehicle);
    void setJob(const std::shared_ptr<Job>& job);
    void setDocument(const std::shared_ptr<BillingDocument>& document);
    void setExpense(const std::shared_ptr<Expense>& expense);

    // The record goes in its slot first, then its section is requested, so whoever reacts to the request finds
    // the record waiting.
    void open(const std::shared_ptr<Client>& client);
    void open(const std::shared_ptr<Vehicle>& vehicle);
    void open(const std::shared_ptr<Job>& job);
    void open(const std::shared_ptr<BillingDocument>& document);
    void open(const std::shared_ptr<Expense>& expense);

signals:
    void sectionChanged();
    void clientChanged();
    void vehicleChanged();
    void jobChanged();
    void documentChanged();
    void expenseChanged();

private:
    std::optional<AppSection> m_section;
    std::weak_ptr<Client> m_client;
    std::weak_ptr<Vehicle> m_vehicle;
    std::weak_ptr<Job> m_job;
    std::weak_ptr<BillingDocument> m_document;
    std::weak_ptr<Expense> m_expense;
};
