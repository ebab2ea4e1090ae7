#include "PublicLinks.h"

#include "SyncEngine.h"

#include "account/Keychain.h"
#include "account/SecretStore.h"
#include "model/BillingDocument.h"

namespace PublicLinks {

QString description(LinkError error)
{
    switch (error) {
    case LinkError::offline:
        return QStringLiteral("Connectez-vous à votre espace pro (et à Internet) pour obtenir le lien.");
    }
    return QString();
}

QString description(const Failure& failure)
{
    if (const auto* error = std::get_if<LinkError>(&failure))
        return description(*error);
    return std::get<APIError>(failure).description();
}

QCoro::Task<Result<LinkInfo, Failure>> quote(
    std::shared_ptr<BillingDocument> document, SyncEngine* sync, APIClient api, SecretStore* secrets)
{
    using Outcome = Result<LinkInfo, Failure>;
    if (!sync || !secrets)
        co_return Outcome(Failure(LinkError::offline));
    // The engine is only touched before the first wait: a sign-out may end it at any later point.
    const QPointer<SyncEngine> engine(sync);
    const std::optional<QString> token = co_await secrets->read(Keychain::tokenAccount);
    if (!token || !engine)
        co_return Outcome(Failure(LinkError::offline));

    const APIResult<LinkInfo> first = co_await api.quoteLink(document->uuid(), *token);
    if (first)
        co_return Outcome(first.value());
    // sync() returns at once while a run is going; a run begun after this failure is the one that can have pushed
    // the quote.
    if (engine)
        co_await engine->syncAndWait();
    // A fresh uuid may have been given to the document by the run.
    const APIResult<LinkInfo> second = co_await api.quoteLink(document->uuid(), *token);
    if (second)
        co_return Outcome(second.value());
    co_return Outcome(Failure(second.error()));
}

QCoro::Task<std::optional<QString>> quoteURL(
    std::shared_ptr<BillingDocument> document, SyncEngine* sync, APIClient api, SecretStore* secrets)
{
    if (!document || document->kind() != DocumentKind::quote || document->status() != DocumentStatus::issued)
        co_return std::nullopt;
    const Result<LinkInfo, Failure> link = co_await quote(std::move(document), sync, std::move(api), secrets);
    if (!link)
        co_return std::nullopt;
    co_return link.value().url;
}

} // namespace PublicLinks
