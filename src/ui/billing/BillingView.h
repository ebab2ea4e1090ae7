#pragma once

#include "billing/BillingFilter.h"
#include "billing/BillingSettingsDialog.h"
#include "environment/AppServices.h"
#include "environment/ScreenWiring.h"
#include "model/DocumentKind.h"
#include "platform/Clock.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <memory>

class BillingDocument;
class BillingList;
class ModelContext;
class Navigator;
class RecordListView;
class SearchField;

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The billing section: every quote, invoice and credit note, narrowed by a filter and a search, with what remains
// to collect and the overdue count, beside the editor of the selected document. It drafts new quotes and
// invoices, opens the billing settings, and takes the document another screen asks for through the navigator.
//
// The selection is the screen's own: a filter or a search that hides the selected document leaves it in the
// editor, and the editor is made again only when another document is selected. A selected document that leaves
// the store empties the selection at once.
class BillingView : public QWidget {
    Q_OBJECT

public:
    static constexpr int listWidth = 360;

    // The context and the navigator must outlive the screen.
    BillingView(const AppServices& environment, const ScreenWiring& wiring, ModelContext* context, Navigator* navigator,
        QWidget* parent = nullptr);
    ~BillingView() override;

    std::shared_ptr<BillingDocument> selection() const { return m_selection; }
    void setSelection(const std::shared_ptr<BillingDocument>& document);

    BillingFilter filter() const;
    void setFilter(BillingFilter filter);
    QString search() const;
    void setSearch(const QString& text);

    // Drafts a document of the kind without client and selects it.
    std::shared_ptr<BillingDocument> newDocument(DocumentKind kind);
    // Opens the billing settings sheet of the library.
    void showSettings();
    BillingSettingsDialog* settingsSheet() const { return m_settings; }

    BillingList& list() const { return *m_list; }
    RecordListView* listView() const { return m_listView; }
    // The detail pane's content: the editor, its empty place while none is assembled, or the empty state.
    QWidget* detail() const { return m_detail; }

signals:
    void selectionChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeaderButtons(QWidget* pane);
    QWidget* makeSummary(QWidget* pane);
    void select(const std::shared_ptr<BillingDocument>& document);
    void takeRequest();
    void refreshDetail();
    void refreshSummary();
    QDate today() const;
    void refreshEmpty();

    AppServices m_environment;
    ScreenWiring m_wiring;
    SystemClock m_systemClock;
    ModelContext* m_context;
    Navigator* m_navigator;
    std::unique_ptr<BillingList> m_list;
    std::shared_ptr<BillingDocument> m_selection;
    bool m_shown = false;
    // The day the summary counted the overdue invoices for: the documents' changes refresh it as they come, a new day
    // only when the screen is shown again.
    QDate m_summaryDay;

    QWidget* m_summary = nullptr;
    QLabel* m_unpaid = nullptr;
    QPushButton* m_overdue = nullptr;
    SearchField* m_search = nullptr;
    QComboBox* m_filter = nullptr;
    RecordListView* m_listView = nullptr;
    QLabel* m_empty = nullptr;
    QVBoxLayout* m_detailLayout = nullptr;
    QWidget* m_detail = nullptr;
    QPointer<BillingSettingsDialog> m_settings;
};
