#pragma once

#include "accounting/ExportSummary.h"
#include "billing/AccountingPeriod.h"

#include <QDialog>
#include <QList>

#include <QCoroTask>

#include <optional>

class Clock;
class ModelContext;
class Panels;
class Workspace;
struct AppServices;

class ExportProgressLine;

class QHBoxLayout;
class QLabel;
class QPushButton;
class SegmentedPicker;
class QVBoxLayout;

// The accountant export sheet of the billing screen: a period (starting on the current quarter), what it holds (the
// invoices and credit notes, the net turnover, the VAT to pay or to recover, the indicative VAT grids) and the export
// of its package. An export runs until its ZIP is written, with the button disabled and the documents written so far
// shown meanwhile; closing the sheet does not stop it. Its error stays in
// the red line until the sheet closes. Return exports when the button is enabled; Escape closes.
class AccountingExportSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 760;

    AccountingExportSheet(const AppServices& environment, ModelContext* context, QWidget* parent = nullptr);

    const AccountingPeriod& period() const { return m_period; }
    const ExportSummary& summary() const { return m_summary; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool isExporting() const { return m_exporting; }
    // The documents written so far while an export runs; empty otherwise.
    QString progressText() const;
    QPushButton* exportButton() const { return m_export; }

    // Changing the kind goes to the period of that kind that holds the present moment.
    void setKind(AccountingPeriod::Kind kind);
    void shift(int periods);

    QCoro::Task<void> exportPackage();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QDateTime now() const;
    void refresh();
    void fitHeight();
    QWidget* makePeriodRow();

    ModelContext* m_context;
    Panels* m_panels;
    Workspace* m_workspace;
    const Clock* m_clock;
    AccountingPeriod m_period;
    ExportSummary m_summary;
    std::optional<QString> m_errorMessage;
    bool m_exporting = false;

    SegmentedPicker* m_kindPicker = nullptr;
    QLabel* m_periodLabel = nullptr;
    QHBoxLayout* m_cards = nullptr;
    QVBoxLayout* m_gridRows = nullptr;
    QWidget* m_error = nullptr;
    QLabel* m_errorText = nullptr;
    ExportProgressLine* m_progress = nullptr;
    QPushButton* m_export = nullptr;
};
