#pragma once

#include <QDate>
#include <QWidget>

#include <memory>

class BillingDocument;
class BoundField;
class DayStepper;
class InfoRow;
class QComboBox;
class QDateEdit;
class QPushButton;

// Under which conditions the document is issued. A draft edits its VAT regime, the payment term of an invoice and
// the service date, and leads to the billing settings; a numbered document shows its regime, service date and
// structured reference. A missing service date is shown as today without being written.
class DocumentConditionsCard : public QWidget {
    Q_OBJECT

public:
    DocumentConditionsCard(std::shared_ptr<BillingDocument> document, const QDate& today, QWidget* parent = nullptr);

    void refresh(bool editable, bool locked, const QDate& today);

    QComboBox* vatModePicker() const { return m_vatMode; }
    DayStepper* paymentTerms() const { return m_terms; }
    QDateEdit* serviceDate() const { return m_serviceDate; }
    QPushButton* settingsLink() const { return m_settingsLink; }

signals:
    void settingsRequested();

private:
    // The service date as the field shows it: today when the document has none.
    QDate shownServiceDate() const;

    std::shared_ptr<BillingDocument> m_document;
    QDate m_today;
    QWidget* m_form;
    QComboBox* m_vatMode;
    DayStepper* m_terms;
    QDateEdit* m_serviceDate;
    BoundField* m_serviceDateField;
    QPushButton* m_settingsLink;
    QWidget* m_readOnly;
    InfoRow* m_regime;
    InfoRow* m_serviceRow;
    InfoRow* m_reference;
    bool m_showing = false;
};
