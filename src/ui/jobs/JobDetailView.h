#pragma once

#include "environment/AppServices.h"
#include "environment/ScreenWiring.h"

#include "model/DocumentKind.h"

#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class Job;
class JobDetailsGrid;
class ModelContext;
class PowerStat;
class StatusBadge;

class QComboBox;
class QDateTimeEdit;
class QLabel;

class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The record of one job on one scrolling page: whose car and what was done, the status, the power figures with
// their gain, the power curve, the tune files, every detail of the job and the workshop's notes. Every control
// writes straight into the record; there is no save. Its toolbar items (billing, client messages, the two PDF
// exports and the deletion) go into the embedding page's bar. It never deletes the job: it calls onDelete once the
// user has confirmed.
class JobDetailView : public QWidget {
    Q_OBJECT

public:
    // The kinds of quick message, as the message texts take them.
    static inline const QString ready = QStringLiteral("ready");
    static inline const QString confirm = QStringLiteral("confirm");
    static inline const QString reminder = QStringLiteral("reminder");

    JobDetailView(const AppServices& environment, const ScreenWiring& wiring, ModelContext* context,
        std::shared_ptr<Job> job, std::function<void()> onDelete, QWidget* parent = nullptr);
    ~JobDetailView() override;

    const std::shared_ptr<Job>& job() const { return m_job; }
    // Shows another job on this page: every field, the file views and the bar's actions are bound to it from now
    // on, as a page made for it would be. The list steps through its jobs this way without making a page each.
    void setJob(std::shared_ptr<Job> job);
    // The vehicle's display name, "Intervention" without vehicle.
    QString navigationTitle() const;
    // The toolbar items, in their order, for the embedding page's bar (which takes them over).
    QList<QWidget*> toolbarItems() const;

    // The client's number in international digits; none when missing or too short.
    std::optional<QString> phone() const;

    void confirmDeletion();
    QMessageBox* deletionDialog() const { return m_deletionDialog; }
    // Makes a billing draft of the kind from the job and presents its sheet.
    void createDocument(DocumentKind kind);
    void openWhatsApp(const QString& kind);
    void openSMS(const QString& kind);
    void copyReadyMessage();
    QCoro::Task<void> exportJobSheet();
    QCoro::Task<void> exportPowerCurve();

private:
    QWidget* header(QWidget* parent);
    QWidget* powerFigures(QWidget* parent);
    QWidget* filesSection(QWidget* parent);
    void showFiles();
    QWidget* notes(QWidget* parent);
    void makeToolbar();
    void fillNotifyMenu();
    void refresh();
    void refreshCurve();
    void refreshToolbar();
    void openLink(const std::optional<QUrl>& url);
    void alert(const QString& message);

    AppServices m_environment;
    ScreenWiring m_wiring;
    ModelContext* m_context;
    std::shared_ptr<Job> m_job;
    std::function<void()> m_onDelete;

    QScrollArea* m_scroll;
    QVBoxLayout* m_filesColumn = nullptr;
    QWidget* m_fileParts = nullptr;
    QVBoxLayout* m_titleSlot = nullptr;
    QWidget* m_title = nullptr;
    QString m_titleText;
    // A record the page shows changed since its last refresh.
    bool m_stale = false;
    QLabel* m_largeName = nullptr;
    QLabel* m_vehicleLine = nullptr;
    QWidget* m_clientLabel = nullptr;
    QLabel* m_clientName = nullptr;
    QComboBox* m_status = nullptr;
    StatusBadge* m_badge = nullptr;
    PowerStat* m_power = nullptr;
    PowerStat* m_torque = nullptr;
    QVBoxLayout* m_curveSlot = nullptr;
    QWidget* m_curve = nullptr;
    bool m_hadCurve = false;
    JobDetailsGrid* m_details = nullptr;
    QList<std::function<void()>> m_refreshers;
    QPlainTextEdit* m_notes = nullptr;

    QList<QPointer<QWidget>> m_toolbar;
    QPointer<QToolButton> m_billing;
    QPointer<QToolButton> m_notify;
    QPointer<QPushButton> m_curvePdf;
    QPointer<QMenu> m_notifyMenu;
    QPointer<QMessageBox> m_deletionDialog;
};
