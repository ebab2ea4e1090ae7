#pragma once

#include "MailDraft.h"

#include "account/APIClient.h"
#include "account/ProUser.h"
#include "model/PartyInfo.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

class SecretStore;

// The e-mail of a draft sent through the account server, on the workshop's behalf, with its PDFs attached.
namespace MailSender {

// The request as the server takes it.
struct Message {
    QString to;
    std::optional<QString> cc;
    QString subject;
    QString body;
    QString replyTo;
    std::optional<QString> senderName;
    QStringList attachments; // paths, in order

    friend bool operator==(const Message&, const Message&) = default;
};

// Where the client's replies go: the seller's address, else the signed-in user's, else none. An address that could
// not go into a header counts as none.
QString replyTo(const PartyInfo& seller, const std::optional<ProUser>& user);
// The name the e-mail goes out under: the seller's company, else its name, else the user's company.
QString senderLabel(const PartyInfo& seller, const std::optional<ProUser>& user);

// The request for the draft as edited: the recipient without spaces or tabs at its ends; a copy to the seller when
// asked for and its address is usable; the sender's name only with a signed-in user, control characters as spaces.
Message message(const MailDraft& draft, const PartyInfo& seller, const std::optional<ProUser>& user, bool copyToMe);

// Sends the message with the session token "token" of the secret store: the error's text on failure (no token, a
// recipient or subject that cannot go into a header, an attachment that cannot be read, any failure of the server,
// or a reply that says the e-mail was not sent). The coroutine owns everything it uses, so it ends well after its
// caller is gone.
QCoro::Task<Result<void, QString>> send(Message message, APIClient api, SecretStore* secrets);

} // namespace MailSender
