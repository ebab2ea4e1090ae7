#pragma once

#include "billing/NumberingPreview.h"
#include "environment/AppServices.h"
#include "kit/Sheet.h"
#include "model/DocumentKind.h"
#include "model/PartyInfo.h"

#include <QMap>

#include <QCoroTask>

#include <memory>
#include <optional>

class BillingSettings;
class BoundField;
class DayStepper;
class IntField;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;

// The billing settings of the library: the seller printed on the documents, the VAT defaults, the terms, the
// numbering of the three series with the next number of each, and the footers. Every control writes into the
// record as it changes, exactly as typed; there is no cancel, and "Terminé" only closes the sheet. Each showing
// loads the last numbers used once (the local counters, or the account server's).
class BillingSettingsDialog : public Sheet {
    Q_OBJECT

public:
    BillingSettingsDialog(
        std::shared_ptr<BillingSettings> settings, const AppServices& environment, QWidget* parent = nullptr);

    static constexpr QSize sheetSize{640, 760};

    const std::shared_ptr<BillingSettings>& settings() const { return m_settings; }
    QPushButton* doneButton() const { return m_done; }
    const QMap<QString, qint64>& counters() const { return m_counters; }
    const std::optional<QString>& countersError() const { return m_countersError; }
    // The preview of a series as its row shows it now.
    QString nextNumber(DocumentKind kind) const;
    // Done when the counters load of this showing has ended.
    bool countersLoaded() const { return m_loadEnded; }

    // Reads the record again into every label that follows it: the missing-seller footer, the steppers, the
    // numbering rows.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct NumberingRow {
        DocumentKind kind;
        QLineEdit* pattern;
        IntField* start;
        QLabel* problem;
        QWidget* preview;
        QLabel* next;
    };

    // Writes the field's edits and keeps it in step with the record.
    void follow(BoundField* field);
    // A text field of the seller, written into the record at every change.
    void addSellerField(QFormLayout* section, const QString& title, const QString& name, QString PartyInfo::*field);
    void addSellerSection();
    void addContactSection();
    void addVatSection();
    void addNumberingSection();
    void addFooterSections();
    QWidget* numberingRow(DocumentKind kind);
    QCoro::Task<void> loadCounters();

    std::shared_ptr<BillingSettings> m_settings;
    AppServices m_environment;
    QMap<QString, qint64> m_counters;
    std::optional<QString> m_countersError;
    bool m_loadStarted = false;
    bool m_loadEnded = false;

    QPushButton* m_done = nullptr;
    QLabel* m_missingSeller = nullptr;
    QComboBox* m_vatMode = nullptr;
    QComboBox* m_vatRate = nullptr;
    DayStepper* m_paymentTerms = nullptr;
    DayStepper* m_quoteValidity = nullptr;
    QList<NumberingRow> m_rows;
    QList<BoundField*> m_fields;
    QLabel* m_errorLine = nullptr;
};
