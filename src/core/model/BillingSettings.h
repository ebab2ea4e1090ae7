#pragma once

#include "DocumentKind.h"
#include "PartyInfo.h"
#include "Record.h"
#include "VatMode.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ModelContext;

// The single settings record of a library: the seller, the defaults of new documents, the numbering of each kind,
// the footers and the counters of the local mode.
class BillingSettings final : public SyncedRecord {
public:
    static constexpr RecordType staticType = RecordType::billingSettings;

    BillingSettings();
    explicit BillingSettings(StoredRow);
    RecordType type() const override { return staticType; }

    // The settings of a store. With an account number, the record that carries that account's uuid comes first;
    // otherwise, or when there is none, the oldest record. A store without any gets a new record with the
    // defaults and the uuid of profileUUID, inserted and saved at once (a failed save leaves it inserted, to be
    // written with the next save).
    static std::shared_ptr<BillingSettings> current(ModelContext& context, std::optional<qint64> accountNumber);
    // The record current() would give, without making one: none when the store holds no settings.
    static std::shared_ptr<BillingSettings> existing(const ModelContext& context, std::optional<qint64> accountNumber);
    // The uuid of a new settings record: derived from the account number, so that every machine of an account
    // addresses the same record; a random one for the local library.
    static QString profileUUID(std::optional<qint64> accountNumber);

    const PartyInfo& seller() const { return m_seller; }
    void setSeller(const PartyInfo& value) { assign(m_seller, value); }
    const QString& vatModeRaw() const { return m_vatModeRaw; }
    void setVatModeRaw(const QString& value) { assign(m_vatModeRaw, value); }
    double defaultVatRate() const { return m_defaultVatRate; }
    void setDefaultVatRate(double value) { assign(m_defaultVatRate, value); }
    qint64 paymentTermsDays() const { return m_paymentTermsDays; }
    void setPaymentTermsDays(qint64 value) { assign(m_paymentTermsDays, value); }
    qint64 quoteValidityDays() const { return m_quoteValidityDays; }
    void setQuoteValidityDays(qint64 value) { assign(m_quoteValidityDays, value); }
    const QString& quotePattern() const { return m_quotePattern; }
    void setQuotePattern(const QString& value) { assign(m_quotePattern, value); }
    const QString& invoicePattern() const { return m_invoicePattern; }
    void setInvoicePattern(const QString& value) { assign(m_invoicePattern, value); }
    const QString& creditPattern() const { return m_creditPattern; }
    void setCreditPattern(const QString& value) { assign(m_creditPattern, value); }
    qint64 quoteStart() const { return m_quoteStart; }
    void setQuoteStart(qint64 value) { assign(m_quoteStart, value); }
    qint64 invoiceStart() const { return m_invoiceStart; }
    void setInvoiceStart(qint64 value) { assign(m_invoiceStart, value); }
    qint64 creditStart() const { return m_creditStart; }
    void setCreditStart(qint64 value) { assign(m_creditStart, value); }
    const QString& footer() const { return m_footer; }
    void setFooter(const QString& value) { assign(m_footer, value); }
    const QString& quoteFooter() const { return m_quoteFooter; }
    void setQuoteFooter(const QString& value) { assign(m_quoteFooter, value); }
    // Last counter used per series in the local mode, keyed by the kind's raw text, "|" and the period.
    const QMap<QString, qint64>& localCounters() const { return m_localCounters; }
    void setLocalCounters(const QMap<QString, qint64>& value) { assign(m_localCounters, value); }

    // The VAT mode read from its raw text; standard for any text that is no mode.
    VatMode vatMode() const;
    QString pattern(DocumentKind kind) const;
    qint64 start(DocumentKind kind) const;
    // The French labels of the seller data a document needs and that are empty, in a fixed order.
    QStringList missingSellerFields() const;

private:
    void visitFields(FieldVisitor& visitor) override;
    void forEachLinked(const std::function<void(Record&)>&) override { }
    void collectCascade(std::vector<std::shared_ptr<Record>>&) override { }
    void detachLinks() override { }

    PartyInfo m_seller;
    QString m_vatModeRaw;
    double m_defaultVatRate = 21;
    qint64 m_paymentTermsDays = 15;
    qint64 m_quoteValidityDays = 30;
    QString m_quotePattern;
    QString m_invoicePattern;
    QString m_creditPattern;
    qint64 m_quoteStart = 1;
    qint64 m_invoiceStart = 1;
    qint64 m_creditStart = 1;
    QString m_footer;
    QString m_quoteFooter;
    QMap<QString, qint64> m_localCounters;
};
