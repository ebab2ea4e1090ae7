/*
 * Turns an edited draft into a request and sends it through the account server. message() settles
 * the recipient, copy, reply address and sender's name first; send() then goes through the token,
 * the headers and the attachments in that order and makes one API call, so a failure found on the
 * way ends it before anything is sent.
 */
#include "MailSender.h"

#include "MailRules.h"

#include "account/Keychain.h"
#include "account/SecretStore.h"
#include "library/FileError.h"
#include "platform/Text.h"

#include <QFile>
#include <QFileInfo>

namespace MailSender {

QString replyTo(const PartyInfo& seller, const std::optional<ProUser>& user)
{
    // Chosen by emptiness, before the address is checked: a seller e-mail that is filled in but
    // malformed gives no reply address, even when the user has a valid one.
    const QString address = !seller.email.isEmpty() ? seller.email : user ? user->email : QString();
    return MailRules::headerAddress(address).value_or(QString());
}

QString senderLabel(const PartyInfo& seller, const std::optional<ProUser>& user)
{
    if (!seller.company.isEmpty())
        return seller.company;
    if (!seller.name.isEmpty())
        return seller.name;
    return user ? user->company : QString();
}

Message message(const MailDraft& draft, const PartyInfo& seller, const std::optional<ProUser>& user, bool copyToMe)
{
    Message message;
    message.to = Text::trimSpaces(draft.to);
    if (copyToMe)
        message.cc = MailRules::headerAddress(seller.email);
    message.subject = draft.subject;
    message.body = draft.body;
    message.replyTo = replyTo(seller, user);
    if (user)
        message.senderName = MailRules::withoutControlCharacters(senderLabel(seller, user));
    message.attachments = draft.attachments;
    return message;
}

QCoro::Task<Result<void, QString>> send(Message message, APIClient api, SecretStore* secrets)
{
    std::optional<QString> token;
    if (secrets)
        token = co_await secrets->read(Keychain::tokenAccount);
    // A null store ends here too, as token is then still unset.
    if (!token || token->isEmpty())
        co_return QStringLiteral("Session expirée, reconnectez-vous.");
    if (const auto problem = MailRules::headerProblem(message.to, message.subject))
        co_return *problem;
    QList<MailAttachment> files;
    for (const QString& path : std::as_const(message.attachments)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            co_return FileError{FileError::Code::cannotRead, path}.message();
        const QByteArray bytes = file.readAll();
        // readAll() returns what it got even when reading breaks off, so only error() tells a cut
        // file from a whole one.
        if (file.error() != QFileDevice::NoError)
            co_return FileError{FileError::Code::cannotRead, path}.message();
        files.append(
            {QFileInfo(path).fileName(), QString::fromLatin1(bytes.toBase64()), QStringLiteral("application/pdf")});
    }
    const APIResult<bool> sent = co_await api.sendMail(
        message.to, message.cc, message.subject, message.body, message.replyTo, message.senderName, files, *token);
    if (!sent)
        co_return sent.error().description();
    // The call itself succeeded here; the value is the server's own answer about the e-mail.
    if (!sent.value())
        co_return QStringLiteral("Le serveur n’a pas envoyé l’e-mail. Réessayez plus tard.");
    co_return Result<void, QString>();
}

} // namespace MailSender
