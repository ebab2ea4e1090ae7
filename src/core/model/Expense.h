#pragma once

#include "ExpenseCategory.h"
#include "Record.h"

#include <QString>

#include <optional>

// A purchase of the workshop: a supplier's invoice or a credit note received from a supplier, with its optional
// receipt kept under "Files/depenses/<uuid>/".
class Expense final : public SyncedRecord {
public:
    static constexpr RecordType staticType = RecordType::expense;

    Expense();
    explicit Expense(StoredRow);
    RecordType type() const override { return staticType; }

    const QDateTime& date() const { return localTime(m_date); }
    void setDate(const QDateTime& value)
    {
        m_moment.reset();
        assign(m_date, value);
    }
    // The date as milliseconds since the epoch, none when it is not valid, worked out once: a period picks and
    // orders its expenses among all of them, and a local date looks at the zone again at each conversion.
    std::optional<qint64> moment() const;
    const QString& supplier() const { return m_supplier; }
    void setSupplier(const QString& value) { assign(m_supplier, value); }
    const QString& supplierVat() const { return m_supplierVat; }
    void setSupplierVat(const QString& value) { assign(m_supplierVat, value); }
    const QString& reference() const { return m_reference; }
    void setReference(const QString& value) { assign(m_reference, value); }
    const QString& details() const { return m_details; }
    void setDetails(const QString& value) { assign(m_details, value); }
    const QString& categoryRaw() const { return m_categoryRaw; }
    void setCategoryRaw(const QString& value) { assign(m_categoryRaw, value); }
    bool isCredit() const { return m_isCredit; }
    void setIsCredit(bool value) { assign(m_isCredit, value); }
    qint64 netCents() const { return m_netCents; }
    void setNetCents(qint64 value) { assign(m_netCents, value); }
    double vatRate() const { return m_vatRate; }
    void setVatRate(double value) { assign(m_vatRate, value); }
    qint64 vatCents() const { return m_vatCents; }
    void setVatCents(qint64 value) { assign(m_vatCents, value); }
    double deductiblePercent() const { return m_deductiblePercent; }
    void setDeductiblePercent(double value) { assign(m_deductiblePercent, value); }
    bool paid() const { return m_paid; }
    void setPaid(bool value) { assign(m_paid, value); }
    const std::optional<QDateTime>& paidDate() const { return localTime(m_paidDate); }
    void setPaidDate(const std::optional<QDateTime>& value) { assign(m_paidDate, value); }
    const QString& receiptName() const { return m_receiptName; }
    void setReceiptName(const QString& value) { assign(m_receiptName, value); }
    QString receiptSha256() const { return m_receiptSha256.text(); }
    void setReceiptSha256(const QString& value) { assign(m_receiptSha256, DigestText(value)); }
    qint64 receiptSize() const { return m_receiptSize; }
    void setReceiptSize(qint64 value) { assign(m_receiptSize, value); }
    QString uploadedSha() const { return m_uploadedSha.text(); }
    void setUploadedSha(const QString& value) { assign(m_uploadedSha, DigestText(value)); }
    const QDateTime& createdAt() const { return localTime(m_createdAt); }
    void setCreatedAt(const QDateTime& value) { assign(m_createdAt, value); }

    // The category read from its raw text; services for any text that is no category.
    ExpenseCategory category() const;
    qint64 grossCents() const;
    // vatCents × deductiblePercent / 100, rounded halves away from zero.
    qint64 deductibleVatCents() const;
    // A receipt is attached when its digest is known, whatever the name says.
    bool hasReceipt() const;
    // "depenses/<uuid>/<receipt name>", relative to the library's "Files" folder.
    QString receiptPath() const;

private:
    void visitFields(FieldVisitor& visitor) override;
    void forEachLinked(const std::function<void(Record&)>&) override { }
    void collectCascade(std::vector<std::shared_ptr<Record>>&) override { }
    void detachLinks() override { }

    // The members held on single bytes first: they fill what the record's base leaves of its last eight bytes.
    DigestText m_receiptSha256;
    DigestText m_uploadedSha;
    bool m_isCredit = false;
    bool m_paid = true;
    mutable QDateTime m_date;
    QString m_supplier;
    QString m_supplierVat;
    QString m_reference;
    QString m_details;
    QString m_categoryRaw;
    qint64 m_netCents = 0;
    double m_vatRate = 21;
    qint64 m_vatCents = 0;
    double m_deductiblePercent = 100;
    mutable std::optional<QDateTime> m_paidDate;
    QString m_receiptName;
    qint64 m_receiptSize = 0;
    mutable QDateTime m_createdAt;
    mutable std::optional<std::optional<qint64>> m_moment;
};
