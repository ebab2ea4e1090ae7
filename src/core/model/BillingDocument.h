#pragma once

#include "DocumentKind.h"
#include "DocumentLine.h"
#include "DocumentStatus.h"
#include "PartyInfo.h"
#include "Record.h"
#include "VatMode.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Client;

// A quote, invoice or credit note. Number, counter and period stay absent until the document is validated.
class BillingDocument final : public SyncedRecord {
public:
    static constexpr RecordType staticType = RecordType::billingDocument;

    explicit BillingDocument(DocumentKind kind);
    explicit BillingDocument(StoredRow);
    RecordType type() const override { return staticType; }

    const QString& kindRaw() const { return m_kindRaw; }
    void setKindRaw(const QString& value) { assign(m_kindRaw, value); }
    const QString& statusRaw() const { return m_statusRaw; }
    void setStatusRaw(const QString& value) { assign(m_statusRaw, value); }
    const std::optional<QString>& number() const { return m_number; }
    void setNumber(const std::optional<QString>& value) { assign(m_number, value); }
    const std::optional<qint64>& counter() const { return m_counter; }
    void setCounter(const std::optional<qint64>& value) { assign(m_counter, value); }
    const std::optional<QString>& period() const { return m_period; }
    void setPeriod(const std::optional<QString>& value) { assign(m_period, value); }
    const QDateTime& createdAt() const { return localTime(m_createdAt); }
    void setCreatedAt(const QDateTime& value)
    {
        m_figures.reset();
        assign(m_createdAt, value);
    }
    const std::optional<QDateTime>& issueDate() const { return localTime(m_issueDate); }
    void setIssueDate(const std::optional<QDateTime>& value)
    {
        m_figures.reset();
        assign(m_issueDate, value);
    }
    const std::optional<QDateTime>& dueDate() const { return localTime(m_dueDate); }
    void setDueDate(const std::optional<QDateTime>& value)
    {
        m_figures.reset();
        assign(m_dueDate, value);
    }
    const std::optional<QDateTime>& validUntil() const { return localTime(m_validUntil); }
    void setValidUntil(const std::optional<QDateTime>& value) { assign(m_validUntil, value); }
    const std::optional<QDateTime>& serviceDate() const { return localTime(m_serviceDate); }
    void setServiceDate(const std::optional<QDateTime>& value) { assign(m_serviceDate, value); }
    // In display order; the list is stored whole.
    const QList<DocumentLine>& lines() const { return m_lines; }
    void setLines(const QList<DocumentLine>& value)
    {
        m_grossCents.reset();
        assign(m_lines, value);
    }
    const QString& vatModeRaw() const { return m_vatModeRaw; }
    void setVatModeRaw(const QString& value)
    {
        m_grossCents.reset();
        assign(m_vatModeRaw, value);
    }
    qint64 paymentTermsDays() const { return m_paymentTermsDays; }
    void setPaymentTermsDays(qint64 value) { assign(m_paymentTermsDays, value); }
    const QString& notes() const { return m_notes; }
    void setNotes(const QString& value) { assign(m_notes, value); }
    const QString& internalNote() const { return m_internalNote; }
    void setInternalNote(const QString& value) { assign(m_internalNote, value); }
    qint64 paidCents() const { return m_paidCents; }
    void setPaidCents(qint64 value) { assign(m_paidCents, value); }
    const std::optional<QDateTime>& paidDate() const { return localTime(m_paidDate); }
    void setPaidDate(const std::optional<QDateTime>& value) { assign(m_paidDate, value); }
    const std::optional<QDateTime>& sentAt() const { return localTime(m_sentAt); }
    void setSentAt(const std::optional<QDateTime>& value) { assign(m_sentAt, value); }
    qint64 creditedCents() const { return m_creditedCents; }
    void setCreditedCents(qint64 value) { assign(m_creditedCents, value); }
    qint64 reminderCount() const { return m_reminderCount; }
    void setReminderCount(qint64 value) { assign(m_reminderCount, value); }
    const std::optional<QDateTime>& lastReminderAt() const { return localTime(m_lastReminderAt); }
    void setLastReminderAt(const std::optional<QDateTime>& value) { assign(m_lastReminderAt, value); }
    // Snapshots taken at validation.
    const std::optional<PartyInfo>& buyer() const { return *m_buyer; }
    void setBuyer(const std::optional<PartyInfo>& value) { setParty(m_buyer, value); }
    const std::optional<PartyInfo>& seller() const { return *m_seller; }
    void setSeller(const std::optional<PartyInfo>& value) { setParty(m_seller, value); }
    const QString& vehicleLabel() const { return m_vehicleLabel; }
    void setVehicleLabel(const QString& value) { assign(m_vehicleLabel, value); }
    const std::optional<QString>& structuredReference() const { return m_structuredReference; }
    void setStructuredReference(const std::optional<QString>& value) { assign(m_structuredReference, value); }
    const std::optional<QString>& relatedUUID() const { return m_relatedUUID; }
    void setRelatedUUID(const std::optional<QString>& value) { assign(m_relatedUUID, value); }
    const std::optional<QString>& relatedNumber() const { return m_relatedNumber; }
    void setRelatedNumber(const std::optional<QString>& value) { assign(m_relatedNumber, value); }
    const std::optional<QDateTime>& relatedDate() const { return localTime(m_relatedDate); }
    void setRelatedDate(const std::optional<QDateTime>& value) { assign(m_relatedDate, value); }

    std::shared_ptr<Client> client() const;
    void setClient(const std::shared_ptr<Client>& client);

    // Typed views of the raw texts: an unknown kind reads as invoice, status as draft, VAT mode as standard.
    DocumentKind kind() const;
    DocumentStatus status() const;
    void setStatus(DocumentStatus status);
    VatMode vatMode() const;
    void setVatMode(VatMode mode);

    // The dates the lists order, pick and compare every document by, worked out once and again only after they
    // change: a date read in local time converts itself again at each comparison.
    struct Figures {
        qint64 created = 0; // milliseconds since the epoch
        std::optional<qint64> issued;
        std::optional<qint64> due;
    };
    const Figures& figures() const;

    // Gross total of the lines less the credited and paid amounts, never below 0.
    qint64 dueCents() const;
    // The buyer snapshot, else a party made from the client as it is now, else the default party.
    PartyInfo buyerInfo() const;
    // An issued invoice whose due date lies before the start of the day of now (local time).
    bool isOverdue(const QDateTime& now) const;

    // A copy of the fields as they are now, in no context and linked to no client, its buyer snapshot set to
    // buyerInfo(): what a reader on another thread may read while this document changes. Made on the document's
    // own thread.
    std::shared_ptr<const BillingDocument> detachedCopy() const;

private:
    friend struct ClientDocuments;

    struct Detached { };
    explicit BillingDocument(Detached);

    // A party as the document holds it: never changed in place, so that documents naming the same party (the seller,
    // the same on most of them) share one.
    using HeldParty = std::shared_ptr<const std::optional<PartyInfo>>;
    static const HeldParty& noParty();
    // The party, shared with the last one this thread held through the same last when they are equal.
    static HeldParty held(std::optional<PartyInfo> party, HeldParty& last);
    void setParty(HeldParty& member, const std::optional<PartyInfo>& value);

    void visitFields(FieldVisitor& visitor) override;
    void forEachLinked(const std::function<void(Record&)>& action) override;
    void collectCascade(std::vector<std::shared_ptr<Record>>&) override { }
    void detachLinks() override;
    qint64 linesGrossCents() const;

    QString m_kindRaw;
    QString m_statusRaw;
    std::optional<QString> m_number;
    std::optional<qint64> m_counter;
    std::optional<QString> m_period;
    mutable QDateTime m_createdAt;
    mutable std::optional<QDateTime> m_issueDate;
    mutable std::optional<QDateTime> m_dueDate;
    mutable std::optional<QDateTime> m_validUntil;
    mutable std::optional<QDateTime> m_serviceDate;
    QList<DocumentLine> m_lines;
    QString m_vatModeRaw;
    qint64 m_paymentTermsDays = 15;
    QString m_notes;
    QString m_internalNote;
    qint64 m_paidCents = 0;
    mutable std::optional<QDateTime> m_paidDate;
    mutable std::optional<QDateTime> m_sentAt;
    qint64 m_creditedCents = 0;
    qint64 m_reminderCount = 0;
    mutable std::optional<QDateTime> m_lastReminderAt;
    HeldParty m_buyer = noParty();
    HeldParty m_seller = noParty();
    QString m_vehicleLabel;
    std::optional<QString> m_structuredReference;
    std::optional<QString> m_relatedUUID;
    std::optional<QString> m_relatedNumber;
    mutable std::optional<QDateTime> m_relatedDate;
    std::weak_ptr<Client> m_client;
    mutable std::optional<Figures> m_figures;
    // The lines' total with VAT, added up once and again only after the lines or the VAT mode change.
    mutable std::optional<qint64> m_grossCents;
};
