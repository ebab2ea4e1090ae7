#include "shell/AppEnvironment.h"
#include "shell/MervalonApp.h"

#include "account/APIClient.h"
#include "account/AppUpdater.h"
#include "account/AuthStore.h"
#include "account/Keychain.h"
#include "account/UpdateCheck.h"
#include "platform/Clock.h"
#include "platform/DesktopWorkspace.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QNetworkAccessManager>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);

    QNetworkAccessManager network;
    SystemClock clock;
    Settings settings;
    Keychain keychain;
    AuthStore auth(APIClient(&network, &settings), &keychain, &settings);
    const auto openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    UpdateCheck updateCheck(&network, clock);
    AppUpdater updater(updateCheck, openUrl);

    DesktopWorkspace workspace;
    AppEnvironment environment{&auth, &settings, &updater, openUrl, &keychain, &updateCheck, {}};
    environment.workspace = &workspace;
    environment.clock = &clock;
    MervalonApp app(application, environment);
    app.show();
    return application.exec();
}
