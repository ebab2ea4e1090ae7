#pragma once

#include "Record.h"

#include <QList>
#include <QString>

#include <memory>

class BillingDocument;
class Job;
class Vehicle;

// A client of the workshop: a person or a company. It owns its vehicles (deleted with it) and is the addressee of
// billing documents (which stay, without client, when it is deleted).
class Client final : public SyncedRecord {
public:
    static constexpr RecordType staticType = RecordType::client;

    Client();
    explicit Client(StoredRow);
    RecordType type() const override { return staticType; }

    const QString& firstName() const { return m_firstName; }
    void setFirstName(const QString& value) { assign(m_firstName, value); }
    const QString& lastName() const { return m_lastName; }
    void setLastName(const QString& value) { assign(m_lastName, value); }
    const QString& company() const { return m_company; }
    void setCompany(const QString& value) { assign(m_company, value); }
    const QString& vatNumber() const { return m_vatNumber; }
    void setVatNumber(const QString& value) { assign(m_vatNumber, value); }
    const QString& email() const { return m_email; }
    void setEmail(const QString& value) { assign(m_email, value); }
    const QString& phone() const { return m_phone; }
    void setPhone(const QString& value) { assign(m_phone, value); }
    const QString& street() const { return m_street; }
    void setStreet(const QString& value) { assign(m_street, value); }
    const QString& postalCode() const { return m_postalCode; }
    void setPostalCode(const QString& value) { assign(m_postalCode, value); }
    const QString& city() const { return m_city; }
    void setCity(const QString& value) { assign(m_city, value); }
    const QString& country() const { return m_country; }
    void setCountry(const QString& value) { assign(m_country, value); }
    const QString& notes() const { return m_notes; }
    void setNotes(const QString& value) { assign(m_notes, value); }
    const QDateTime& createdAt() const { return localTime(m_createdAt); }
    void setCreatedAt(const QDateTime& value) { assign(m_createdAt, value); }

    // In no particular order; readers that need one sort.
    const QList<std::shared_ptr<Vehicle>> vehicles() const { return m_vehicles; }
    void appendVehicle(const std::shared_ptr<Vehicle>& vehicle);
    void removeVehicle(const std::shared_ptr<Vehicle>& vehicle);
    const QList<std::shared_ptr<BillingDocument>> documents() const { return m_documents; }
    void appendDocument(const std::shared_ptr<BillingDocument>& document);
    void removeDocument(const std::shared_ptr<BillingDocument>& document);

    // "First Last", else the company as stored, else "Nouveau client".
    QString fullName() const;
    // First characters of the first and last names, upper-cased; else the first character of the full name.
    QString initials() const;
    // Street, "postal code city" and country, the empty ones left out, one per line.
    QString fullAddress() const;
    // The jobs of every vehicle, vehicle after vehicle.
    QList<std::shared_ptr<Job>> jobs() const;
    // Sum of the job prices in euros; jobs without a price count for nothing.
    double totalRevenue() const;
    // Whether one of the documents has a number.
    bool hasIssuedDocuments() const;
    // The client's and its vehicles' texts the client list searches, joined with single spaces: first name, last
    // name, company, e-mail, phone, city and VAT number, then brand, model, plate, VIN and ECU of each vehicle.
    QString searchText() const;
    // The client list's search: the trimmed query as one substring of the client's and its vehicles' texts,
    // ignoring case and accents. An empty query matches every client.
    bool matches(const QString& query) const;

private:
    friend struct ClientVehicles;
    friend struct ClientDocuments;

    void visitFields(FieldVisitor& visitor) override;
    void forEachLinked(const std::function<void(Record&)>& action) override;
    void collectCascade(std::vector<std::shared_ptr<Record>>& into) override;
    void detachLinks() override;

    QString m_firstName;
    QString m_lastName;
    QString m_company;
    QString m_vatNumber;
    QString m_email;
    QString m_phone;
    QString m_street;
    QString m_postalCode;
    QString m_city;
    QString m_country;
    QString m_notes;
    mutable QDateTime m_createdAt;
    QList<std::shared_ptr<Vehicle>> m_vehicles;
    QList<std::shared_ptr<BillingDocument>> m_documents;
};
