#pragma once

#include "APIClient.h"
#include "ProUser.h"
#include "SecretStore.h"

#include <QObject>

#include <QCoroTask>

#include <optional>
#include <variant>

class Settings;

// Why a sign-in failed: the server's refusal, or the secret store's refusal to keep the token.
struct LoginError {
    std::variant<APIError, SecretStoreError> cause;

    QString description() const;
    // The server's error, or nothing when the secret store failed.
    const APIError* apiError() const { return std::get_if<APIError>(&cause); }

    friend bool operator==(const LoginError&, const LoginError&) = default;
};

// The application's session: still being restored, signed out, signed in to an account, or working in the local
// mode without an account. The token lives in the secret store; the profile is also cached in the settings so that
// a session can open without a connection. Used on the GUI thread only.
class AuthStore : public QObject {
    Q_OBJECT

public:
    enum class Phase { restoring, signedOut, signedIn, local };
    Q_ENUM(Phase)

    static inline const QString modeKey = QStringLiteral("app.mode");
    static inline const QString userKey = QStringLiteral("varudoZid.user");

    AuthStore(APIClient api, SecretStore* secrets, Settings* settings, QObject* parent = nullptr);

    Phase phase() const { return m_phase; }
    const std::optional<ProUser>& user() const { return m_user; }
    bool offline() const { return m_offline; }
    bool cameFromLocal() const { return m_cameFromLocal; }
    void setCameFromLocal(bool value);
    const APIClient& api() const { return m_api; }

    // The device name sent with a sign-in: "MERVALON — " and this computer's name.
    static QString deviceName();

    // Confirms the stored session with the server. Never fails: an unreachable server with a cached profile opens
    // the session offline; a refused token ends it.
    QCoro::Task<void> restore();
    // Signs in and keeps the token; on failure nothing changes (except that a token stored before is gone when the
    // secret store refused the new one).
    QCoro::Task<Result<void, LoginError>> login(QString email, QString password);
    // Tells the server (ignoring every failure), then ends the session here in every case.
    QCoro::Task<void> signOut();
    // Deletes the token and the cached profile and signs out, without telling the server.
    QCoro::Task<void> clearSession();
    void startLocal();
    void leaveLocal();
    // The account's server answered a call of this session: a session opened offline is online again.
    void serverAnswered();

signals:
    void phaseChanged(AuthStore::Phase phase);
    void userChanged();
    void offlineChanged(bool offline);
    void cameFromLocalChanged(bool cameFromLocal);

private:
    bool isLocalMode() const;
    std::optional<ProUser> cachedUser() const;
    void setCachedUser(const std::optional<ProUser>& user);
    void apply(const ProUser& user);
    void setPhase(Phase phase);
    void setUser(const std::optional<ProUser>& user);
    void setOffline(bool offline);

    APIClient m_api;
    SecretStore* m_secrets;
    Settings* m_settings;
    Phase m_phase = Phase::restoring;
    std::optional<ProUser> m_user;
    bool m_offline = false;
    bool m_cameFromLocal = false;
};
