#pragma once

#include "kit/Binding.h"
#include "kit/Sheet.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

class AuthStore;
class BoundField;
class EuroField;
class Expense;
class ModelContext;
class Panels;
class SecretStore;
class Workspace;
struct AppServices;

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QTimer;
class QVBoxLayout;

// The expense form: one stored expense edited in place, with its receipt and the reading of that receipt by the
// account server. Every edit is written into the record at once; there is no cancel. "Terminé" (Return) saves and
// closes; "Supprimer" deletes the expense with its receipt after a confirmation.
//
// A reading goes on when the form closes: its answer is still written into the expense, unless the expense has been
// deleted meanwhile, and the closed form is never touched.
class ExpenseEditor : public Sheet {
    Q_OBJECT

public:
    static constexpr QSize sheetSize{600, 720};

    ExpenseEditor(const AppServices& environment, ModelContext* context, std::shared_ptr<Expense> expense,
        QWidget* parent = nullptr);

    const std::shared_ptr<Expense>& expense() const { return m_expense; }

    // The highlight of a row's key: the accent colour when the last reading was unsure of it, clear otherwise.
    QColor flag(const QString& key) const;

    // The amounts as the euro fields edit them; a refused amount leaves the record as it was.
    Binding<std::optional<double>> netBinding();
    Binding<std::optional<double>> vatBinding();
    Binding<double> rateBinding();

    // Asks for a file and attaches it as the receipt.
    QCoro::Task<void> pick();
    // Has the receipt read by the server.
    QCoro::Task<void> read();

    bool isReading() const { return m_reading; }
    const std::optional<QString>& readSource() const { return m_readSource; }
    const QStringList& readNotes() const { return m_readNotes; }
    const QSet<QString>& uncertain() const { return m_uncertain; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    // The delete confirmation while it is shown.
    QMessageBox* deletionDialog() const { return m_deletionDialog; }

private:
    QWidget* addRow(QFormLayout* section, const QString& title, QWidget* field, const QString& key = QString());
    // The date, supplier, reference, description, category and credit rows.
    void addIdentityRows();
    // The amounts, the rate, the deductible share, the total and the payment.
    void addAmountRows();
    QWidget* makeReceiptSection();
    void confirmDeletion();
    void done();
    void openReceipt();
    void removeReceipt();
    void setError(const QString& message);
    // Puts the fields in step with the record; the field being typed in keeps its text.
    void refreshFields();
    // Shows the reading's result, the highlights, the receipt and the error line.
    void refreshState();
    // Shows the receipt, or the button that attaches one.
    void refreshReceipt();

    ModelContext* m_context;
    std::shared_ptr<Expense> m_expense;
    AuthStore* m_auth;
    SecretStore* m_secrets;
    Panels* m_panels;
    Workspace* m_workspace;

    bool m_reading = false;
    std::optional<QString> m_readSource;
    QStringList m_readNotes;
    QSet<QString> m_uncertain;
    std::optional<QString> m_errorMessage;

    QWidget* m_readingGroup = nullptr;
    QVBoxLayout* m_readingLines = nullptr;
    QHash<QString, QWidget*> m_flaggedRows;
    QList<BoundField*> m_fields;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_supplier = nullptr;
    QLineEdit* m_supplierVat = nullptr;
    QLineEdit* m_reference = nullptr;
    QLineEdit* m_details = nullptr;
    QComboBox* m_category = nullptr;
    QCheckBox* m_credit = nullptr;
    EuroField* m_net = nullptr;
    QComboBox* m_rate = nullptr;
    EuroField* m_vat = nullptr;
    QComboBox* m_deductible = nullptr;
    QLabel* m_total = nullptr;
    QCheckBox* m_paid = nullptr;
    QWidget* m_withReceipt = nullptr;
    QLabel* m_receiptName = nullptr;
    QPushButton* m_readButton = nullptr;
    QPushButton* m_attach = nullptr;
    QLabel* m_error = nullptr;
    QTimer* m_spin = nullptr;
    int m_spinStep = 0;
    bool m_showing = false;
    QPointer<QMessageBox> m_deletionDialog;
    bool m_removing = false; // the form deletes its own expense: it closes as accepted
};
