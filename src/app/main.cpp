#include "shell/AppEnvironment.h"
#include "shell/MervalonApp.h"

#include "account/APIClient.h"
#include "account/AuthStore.h"
#include "account/Keychain.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QNetworkAccessManager>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);

    QNetworkAccessManager network;
    Settings settings;
    Keychain keychain;
    AuthStore auth(APIClient(&network, &settings), &keychain, &settings);

    MervalonApp app(application, AppEnvironment{&auth, &settings, {}});
    app.show();
    return application.exec();
}
