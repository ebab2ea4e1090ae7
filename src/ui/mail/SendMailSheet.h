#pragma once

#include "kit/Sheet.h"
#include "mail/MailDraft.h"

#include <QPointer>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AuthStore;
class ErrorLine;
class MailHandOff;
class ModelContext;
class Panels;
class ProgressSpinner;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SecretStore;
class Workspace;
struct AppServices;
struct PartyInfo;

// The e-mail composer of a draft: recipient, copy to the workshop, subject, message and attachments. It sends the
// e-mail through the account server while the session is signed in and online, or hands it to the desktop's mail
// program, and then calls the draft's onSent, at most once. A send goes on when the sheet is closed meanwhile, and
// still completes the draft; a failure keeps the sheet open with the user's texts and the reason in the bottom bar.
// A message the mail program did not take leaves the draft as it was and offers the other ways to send it: the PDFs
// saved where the user chooses, the address copied.
class SendMailSheet : public Sheet {
    Q_OBJECT

public:
    struct Services {
        AuthStore* auth = nullptr; // none: no server send
        SecretStore* secrets = nullptr; // where the session token is
        ModelContext* context = nullptr; // the open library's, for the billing settings
        MailHandOff* handOff = nullptr; // the desktop's mail program
        // Where the attachments are saved and the address copied when the mail program does not take the message.
        Panels* panels = nullptr;
        Workspace* workspace = nullptr;
    };

    static constexpr QSize sheetSize{640, 720};

    SendMailSheet(MailDraft draft, Services services, QWidget* parent = nullptr);
    ~SendMailSheet() override;

    // A sheet for the draft over parent, not yet shown, deleted once closed, handing off through the environment's
    // desktop.
    static SendMailSheet* make(MailDraft draft, const AppServices& environment, ModelContext& context, QWidget* parent);
    // Shows a sheet made as above.
    // onClosed runs when the sheet closes, whatever closed it.
    static SendMailSheet* open(MailDraft draft, const AppServices& environment, ModelContext& context, QWidget* parent,
        std::function<void()> onClosed = {});

    const MailDraft& draft() const { return m_draft; }
    bool isOnline() const;
    bool isSending() const { return m_sending; }
    bool isHandingOff() const { return m_handingOff; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* handOffButton() const { return m_handOff; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* attachmentRow(const QString& path);
    QWidget* bottomBar();
    QWidget* otherWays();
    PartyInfo seller() const;
    void refresh();
    void refreshSendable();
    void setError(const std::optional<QString>& message);
    QCoro::Task<void> send();
    QCoro::Task<void> openInMail();
    QCoro::Task<void> saveAttachments();
    void copyAddress();

    MailDraft m_draft;
    Services m_services;
    // The library may close (a sign-out) while the sheet is still open.
    QPointer<ModelContext> m_context;
    std::unique_ptr<Workspace> m_ownWorkspace;
    std::unique_ptr<MailHandOff> m_ownHandOff;
    bool m_copyToMe = true;
    bool m_sending = false;
    bool m_handingOff = false;
    std::optional<QString> m_errorMessage;

    QLineEdit* m_to = nullptr;
    QCheckBox* m_copy = nullptr;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QWidget* m_noticeSection = nullptr;
    QLabel* m_notice = nullptr;
    ErrorLine* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_handOff = nullptr;
    QPushButton* m_send = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    QWidget* m_otherWays = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_copyAddress = nullptr;
};
