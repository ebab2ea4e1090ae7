#pragma once

#include "FakeServer.h"
#include "MemorySecretStore.h"
#include "RecordingNetworkAccessManager.h"

#include "account/APIClient.h"
#include "platform/Settings.h"

#include <QTemporaryDir>

// What a test of the account server needs: the fake server, a settings file of its own that points the client at
// it, a recording network manager and an in-memory secret store.
struct AccountFixture {
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.ini"))};
    FakeServer server;
    RecordingNetworkAccessManager network;
    MemorySecretStore secrets;

    AccountFixture() { settings.setValue(APIClient::serverKey, server.baseUrl()); }

    // timeScale shortens the client's time-outs.
    APIClient api(double timeScale = 1.0) { return APIClient(&network, &settings, timeScale); }

    // An account with a valid session; returns its token.
    QString signedInAccount(qint64* accountId = nullptr)
    {
        FakeServer::Account& account
            = server.addAccount(QStringLiteral("atelier@example.be"), QStringLiteral("secret123"));
        if (accountId)
            *accountId = account.id;
        return server.issueToken(account.id);
    }
};

// An address where nothing listens, for connections that are refused.
QString refusedAddress();
