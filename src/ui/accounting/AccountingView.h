#pragma once

#include "environment/AppServices.h"

#include "billing/AccountingPeriod.h"
#include "billing/CustomerTotal.h"
#include "model/RawEnum.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class Expense;
class ExportProgressLine;
class ModelContext;
class Navigator;
class RecordListModel;
class RecordListView;
class SegmentedPicker;

class QLabel;
class QPainter;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The accounting screen: one accounting period at a time (the current quarter at first) in four tabs, the VAT
// figures and result, the expenses, the invoices still to be collected and the client listings, under a header
// with the accountant's export. Every figure is worked out again from the store at each redraw, which follows the
// documents, the expenses and the branding; nothing of the screen's state is stored. It also opens the expense
// that another screen leaves in the navigator's slot.
class AccountingView : public QWidget {
    Q_OBJECT

public:
    // Raw texts are the labels of the tab picker, in its order.
    enum class Tab { overview, expenses, receivables, listings };

    // What the screen opens but does not build.
    struct Services {
        // The expense form on the expense, a window-modal sheet that the screen opens and that edits the record in
        // place; none leaves the screen without form.
        std::function<QDialog*(QWidget* parent, const std::shared_ptr<Expense>& expense)> expenseEditor;
    };

    static inline const QString title = QStringLiteral("Comptabilité");

    AccountingView(const AppServices& environment, ModelContext* context, Navigator* navigator, Services services = {},
        QWidget* parent = nullptr);
    ~AccountingView() override;

    Tab tab() const { return m_tab; }
    void setTab(Tab tab);

    const AccountingPeriod& period() const { return m_period; }
    void setPeriod(const AccountingPeriod& period);
    // The period of that kind that holds the current moment, whatever period was shown.
    void chooseKind(AccountingPeriod::Kind kind);
    void previousPeriod();
    void nextPeriod();

    // The expense open in the form; the form is open while it is set.
    const std::shared_ptr<Expense>& editing() const { return m_editing; }
    void setEditing(const std::shared_ptr<Expense>& expense);
    QDialog* editor() const { return m_editor; }

    // The export's error, shown under the controls until the screen is made anew.
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool isExporting() const { return m_exporting; }
    // The documents written so far while an export runs; empty otherwise.
    QString progressText() const;
    // Asks where to save the period's package and writes it, telling the documents written so far; a failure fills
    // the error line.
    QCoro::Task<void> exportPackage();

    // "Ajouter une dépense": a new expense, opened in the form.
    void addExpense();
    // Supplier invoices dropped on the expenses tab: one expense each with its file as receipt; the form opens on
    // the expense of a single file.
    void dropFiles(const QStringList& paths);

    // One line of the expenses list, painted in its rectangle.
    static void expenseRow(QPainter& painter, const QRectF& rect, const Expense& expense);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* header();
    QWidget* periodPicker();
    QWidget* expensesTab();
    QWidget* receivablesTab();
    QWidget* listingsTab(int year);
    QWidget* listing(const QString& heading, const QString& icon, const QString& help, const QList<CustomerTotal>& rows,
        bool vat, const QString& empty);

    QDateTime now() const;
    void takeNavigatorExpense();
    void periodChanged();
    void scheduleRefresh();
    void refresh();
    // Lists the expenses of the shown period.
    void listPeriod();
    void refreshExpenses();
    void closeEditor();

    AppServices m_environment;
    ModelContext* m_context;
    Navigator* m_navigator;
    Services m_services;

    Tab m_tab = Tab::overview;
    AccountingPeriod m_period;
    std::shared_ptr<Expense> m_editing;
    std::optional<QString> m_errorMessage;
    bool m_exporting = false;
    bool m_queued = false;

    QScrollArea* m_scroll;
    QVBoxLayout* m_column;
    SegmentedPicker* m_tabPicker;
    QWidget* m_periodPicker;
    SegmentedPicker* m_kindPicker;
    QLabel* m_periodLabel;
    QPushButton* m_exportButton = nullptr;
    QWidget* m_errorLine;
    QLabel* m_errorText;
    ExportProgressLine* m_progress;
    QWidget* m_content = nullptr;
    // The expenses tab's list, while that tab is shown.
    RecordListModel* m_expenseModel = nullptr;
    RecordListView* m_expenseList = nullptr;
    QLabel* m_expenseSummary = nullptr;
    QWidget* m_noExpense = nullptr;
    QPointer<QDialog> m_editor;
};

template <> struct RawEnumTable<AccountingView::Tab> {
    static constexpr std::array entries{
        RawEnumEntry<AccountingView::Tab>{AccountingView::Tab::overview, u"TVA et r\u00e9sultat"},
        RawEnumEntry<AccountingView::Tab>{AccountingView::Tab::expenses, u"D\u00e9penses"},
        RawEnumEntry<AccountingView::Tab>{AccountingView::Tab::receivables, u"\u00c0 encaisser"},
        RawEnumEntry<AccountingView::Tab>{AccountingView::Tab::listings, u"Listings"},
    };
};
