/*
 * Keeps the account session as a phase, a user and an offline flag that change together. The token
 * stays in the secret store and is read back when needed, while the last profile is cached in the
 * settings so a start without the server can still show a signed-in user. A successful login() or
 * restore() ends in apply(); a refused token or signOut() ends in clearSession(). The store may be
 * destroyed while a coroutine waits, so members are touched afterwards only once a QPointer has
 * been tested.
 */
#include "AuthStore.h"

#include "Keychain.h"
#include "ServerJson.h"

#include "platform/Settings.h"
#include "platform/Text.h"

#include <QPointer>
#include <QSysInfo>

QString LoginError::description() const
{
    if (const APIError* error = apiError())
        return error->description();
    return std::get<SecretStoreError>(cause).description();
}

AuthStore::AuthStore(APIClient api, SecretStore* secrets, Settings* settings, QObject* parent)
    : QObject(parent), m_api(std::move(api)), m_secrets(secrets), m_settings(settings)
{
}

QString AuthStore::deviceName()
{
    const QString name = QSysInfo::machineHostName();
    if (name.isEmpty())
        return QStringLiteral("App macOS MERVALON");
    return QStringLiteral("MERVALON — ") + name;
}

QCoro::Task<void> AuthStore::restore()
{
    // Local mode wins over a stored token, which is neither read nor removed here.
    if (isLocalMode()) {
        setPhase(Phase::local);
        co_return;
    }
    QPointer<AuthStore> self(this);
    const std::optional<QString> token = co_await m_secrets->read(Keychain::tokenAccount);
    if (!self)
        co_return;
    if (!token) {
        setPhase(Phase::signedOut);
        co_return;
    }
    // A stored token that cannot be sent is no session.
    if (!APIClient::isSendableToken(*token)) {
        co_await clearSession();
        co_return;
    }
    // Set before the request, since the failure branches below depend on whether a user is known.
    setUser(cachedUser());
    const APIResult<ProUser> profile = co_await m_api.me(*token);
    if (!self)
        co_return;
    // Only an unauthorized error discards the token. After any other failure it is kept: with a
    // cached profile the session goes on offline, without one the phase is signedOut and a later
    // restore() can try again.
    if (profile) {
        apply(profile.value());
    } else if (profile.error().kind == APIError::Kind::unauthorized) {
        co_await clearSession();
    } else if (!m_user) {
        setPhase(Phase::signedOut);
    } else {
        setOffline(true);
        setPhase(Phase::signedIn);
    }
}

QCoro::Task<Result<void, LoginError>> AuthStore::login(QString email, QString password)
{
    QPointer<AuthStore> self(this);
    // Copied before the first wait so that the token is still saved if this object is gone by
    // then; the secret store must outlive the call.
    SecretStore* secrets = m_secrets;
    const APIResult<APIClient::LoginResponse> reply
        = co_await m_api.login(Text::trimSpaces(email), password, deviceName());
    if (!reply)
        co_return LoginError{reply.error()};
    const Result<void, SecretStoreError> saved = co_await secrets->save(reply->token, Keychain::tokenAccount);
    if (!saved)
        co_return LoginError{saved.error()};
    // Reached only once the token is saved: a failed save leaves the user and phase unchanged.
    if (self)
        apply(reply->user);
    co_return Result<void, LoginError>();
}

QCoro::Task<void> AuthStore::signOut()
{
    QPointer<AuthStore> self(this);
    const std::optional<QString> token = co_await m_secrets->read(Keychain::tokenAccount);
    if (!self)
        co_return;
    if (token)
        co_await m_api.logout(*token);
    // The local session ends even when no token was found or the server did not answer.
    if (self)
        co_await clearSession();
}

QCoro::Task<void> AuthStore::clearSession()
{
    QPointer<AuthStore> self(this);
    co_await m_secrets->remove(Keychain::tokenAccount);
    if (!self)
        co_return;
    setCachedUser(std::nullopt);
    setUser(std::nullopt);
    setOffline(false);
    setPhase(Phase::signedOut);
}

void AuthStore::startLocal()
{
    m_settings->setValue(modeKey, QStringLiteral("local"));
    setCameFromLocal(false);
    setPhase(Phase::local);
}

void AuthStore::leaveLocal()
{
    m_settings->remove(modeKey);
    setCameFromLocal(true);
    setPhase(Phase::signedOut);
}

void AuthStore::setCameFromLocal(bool value)
{
    if (m_cameFromLocal == value)
        return;
    m_cameFromLocal = value;
    emit cameFromLocalChanged(value);
}

bool AuthStore::isLocalMode() const
{
    return m_settings->contains(modeKey) && m_settings->string(modeKey) == u"local";
}

std::optional<ProUser> AuthStore::cachedUser() const
{
    if (!m_settings->contains(userKey))
        return std::nullopt;
    const auto object = ServerJson::object(m_settings->value(userKey).toByteArray());
    if (!object)
        return std::nullopt;
    return ProUser::fromJson(*object);
}

void AuthStore::setCachedUser(const std::optional<ProUser>& user)
{
    if (user)
        m_settings->setValue(userKey, ServerJson::bytes(user->toJson()));
    else
        m_settings->remove(userKey);
}

void AuthStore::apply(const ProUser& user)
{
    setUser(user);
    setOffline(false);
    setCachedUser(user);
    // Set last, so a phaseChanged handler already finds the new user, offline flag and cache.
    setPhase(Phase::signedIn);
}

void AuthStore::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged(phase);
}

void AuthStore::setUser(const std::optional<ProUser>& user)
{
    if (m_user == user)
        return;
    m_user = user;
    emit userChanged();
}

void AuthStore::serverAnswered()
{
    // In other phases a late answer leaves the flag alone.
    if (m_phase == Phase::signedIn)
        setOffline(false);
}

void AuthStore::setOffline(bool offline)
{
    if (m_offline == offline)
        return;
    m_offline = offline;
    emit offlineChanged(offline);
}
