#pragma once

#include <QDateTime>
#include <QWidget>

#include <memory>
#include <optional>

class BillingDocument;
class EuroField;
class QDateEdit;
class QLabel;
class QPushButton;

// The money received for a numbered invoice, or refunded for a numbered credit note: an amount and a date recorded
// as the document's payment (replacing any earlier one; 0 removes it), and a button that records the whole amount
// still owed once credits are counted. The entry is loaded from the document each time the editor comes on screen.
class DocumentPaymentCard : public QWidget {
    Q_OBJECT

public:
    explicit DocumentPaymentCard(std::shared_ptr<BillingDocument> document, QWidget* parent = nullptr);

    // The document's paid amount and date (now when it has none) into the entry.
    void load(const QDateTime& now);
    void refresh();

    qint64 paymentCents() const { return m_paymentCents; }
    const QDateTime& paymentDate() const { return m_paymentDate; }

    EuroField* amountField() const { return m_amount; }
    QDateEdit* dateField() const { return m_date; }
    QPushButton* recordButton() const { return m_record; }
    QPushButton* fullButton() const { return m_full; }
    QLabel* paidLine() const { return m_paid; }

private:
    // The document's payment and the entry as they were when the entry was last loaded.
    struct Loaded {
        qint64 paidCents;
        std::optional<QDateTime> paidDate;
        qint64 entryCents;
        QDateTime entryDate;
    };

    void record();
    void followPayment();

    std::shared_ptr<BillingDocument> m_document;
    qint64 m_paymentCents = 0;
    QDateTime m_paymentDate;
    std::optional<Loaded> m_loaded;
    EuroField* m_amount;
    QDateEdit* m_date;
    QPushButton* m_record;
    QPushButton* m_full;
    QLabel* m_paid;
};
