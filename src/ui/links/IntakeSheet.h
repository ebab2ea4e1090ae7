#pragma once

#include "environment/AppServices.h"
#include "kit/Sheet.h"

#include "account/APIClient.h"

#include <QPointer>

#include <QCoroTask>

#include <functional>
#include <optional>

class IntakeRequestCard;
class SyncEngine;
class ToggleSwitch;

class QLabel;
class QMessageBox;
class QVBoxLayout;

// The client link and the forms received through it. In the local mode it only says that the link needs an
// account; signed in, it reads the link, the forms waiting and the reminder setting from the server when it is
// shown, and lets the user copy, open and renew the link, switch the reminder e-mail, and accept or refuse each
// form. It keeps nothing: every opening reads the server again.
//
// The first read belongs to the sheet and is dropped when the sheet closes. A renewal, a reminders change, an
// acceptance or a refusal runs to its end even when the sheet has been closed meanwhile, and touches the sheet only
// while it lives. An acceptance closes the sheet and calls onAccepted with the new client's uuid once the
// synchronisation has brought that client in.
class IntakeSheet : public Sheet {
    Q_OBJECT

public:
    using OnAccepted = std::function<void(const QString& clientUuid)>;
    // A call of the server that gives the intake information: the read or the renewal.
    using Operation = std::function<QCoro::Task<APIResult<IntakeInfo>>(const APIClient& api, const QString& token)>;

    static constexpr QSize sheetSize{760, 660};

    // The synchronisation engine is the environment's (none in the local mode).
    IntakeSheet(const AppServices& environment, OnAccepted onAccepted, QWidget* parent = nullptr);
    ~IntakeSheet() override;

    using QDialog::accept;
    using QDialog::reject;

    // The server's read and renewal.
    static Operation read();
    static Operation renewal();

    // Replaces the intake information with the operation's reply, or shows why it failed. Does nothing in the local
    // mode or without a session token. The sheet's own first read is dropped when it arrives after the close.
    QCoro::Task<void> load(Operation operation, bool dropWhenClosed = false);

    // Accepts a form: one at a time; closes the sheet and calls back once the client is synchronised.
    QCoro::Task<void> accept(ClientRequest request);
    // Refuses a form (after the confirmation), then reads the list again.
    QCoro::Task<void> reject(ClientRequest request);

    // The card's actions.
    void askRenewal();
    QCoro::Task<void> setReminders(bool enabled);
    // The refuse button of a form: asks for the confirmation.
    void askRefusal(const ClientRequest& request);

    const std::optional<IntakeInfo>& info() const { return m_info; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool busy() const { return m_busy; }
    bool copied() const { return m_copied; }
    const std::optional<ClientRequest>& toReject() const { return m_toReject; }
    QMessageBox* renewDialog() const { return m_renewDialog; }
    QMessageBox* refusalDialog() const { return m_refusalDialog; }
    QList<IntakeRequestCard*> cards() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Session {
        APIClient api;
        QString token;
    };
    QCoro::Task<std::optional<Session>> session() const;
    bool isLocal() const;
    void setError(const std::optional<QString>& message);
    void setBusy(bool busy);
    void showContent();
    QWidget* linkCard(const QString& link);
    QWidget* remindersCard(bool reminders);
    QWidget* requestCard(const ClientRequest& request);
    QMessageBox* confirmation(const QString& title, const QString& message, const QString& action, bool destructive);

    AppServices m_environment;
    QPointer<SyncEngine> m_sync;
    OnAccepted m_onAccepted;

    std::optional<IntakeInfo> m_info;
    std::optional<QString> m_errorMessage;
    bool m_busy = false;
    bool m_copied = false;
    std::optional<ClientRequest> m_toReject;
    QPointer<QMessageBox> m_renewDialog;
    QPointer<QMessageBox> m_refusalDialog;
    bool m_started = false;
    bool m_closed = false;

    QVBoxLayout* m_column;
    QWidget* m_error;
    QLabel* m_errorText;
    QWidget* m_content = nullptr;
    ToggleSwitch* m_switch = nullptr;
};
