#pragma once

#include "account/APIClient.h"
#include "account/APIError.h"
#include "account/LinkInfo.h"
#include "platform/Result.h"

#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <variant>

class BillingDocument;
class SecretStore;
class SyncEngine;

// The address of a quote's public page, where its client reads it and accepts or refuses it. A quote made on this
// machine reaches the server only through the synchronisation, so a first refusal is followed by one run and one
// more request.
namespace PublicLinks {

enum class LinkError { offline };

QString description(LinkError error);

// Why no link could be had: no session here, or the server call's own error.
using Failure = std::variant<LinkError, APIError>;

QString description(const Failure& failure);

// The link of the document, whatever its kind or state. Without a session token or without a synchronisation
// engine (the local mode) it fails with offline and sends nothing. After a failed first request it awaits a
// synchronisation run begun after that failure, reads the document's uuid again and asks once more; the second
// error is the result. The engine may go meanwhile (a sign-out): the second request is still made.
QCoro::Task<Result<LinkInfo, Failure>> quote(
    std::shared_ptr<BillingDocument> document, SyncEngine* sync, APIClient api, SecretStore* secrets);

// The link's address for an issued quote; nothing for any other document, and nothing on any failure.
QCoro::Task<std::optional<QString>> quoteURL(
    std::shared_ptr<BillingDocument> document, SyncEngine* sync, APIClient api, SecretStore* secrets);

} // namespace PublicLinks
