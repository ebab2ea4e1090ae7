#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AppUpdater;
class AuthStore;
class MervalonApp;
class Panels;
class QApplication;
class QNetworkAccessManager;
class RunningInstance;
class SecretStore;
class Settings;
class Workspace;

// The program as it runs: its services made once, in the order they depend on each other, and its window over
// them. main makes one and runs it; the whole-application tests make the same one, replacing only what lies outside
// the program.
class AppAssembly {
public:
    // What lies outside the program. Each edge left empty is the desktop's own: the network, the keyring, the file
    // panels, the desktop's handlers of links and files, the maker's update manifest, the application folder that
    // holds the libraries and the pace of time. The given ones must outlive the assembly.
    struct Edges {
        QString applicationFolder = {};
        QNetworkAccessManager* network = nullptr;
        SecretStore* secrets = nullptr;
        Panels* panels = nullptr;
        Workspace* workspace = nullptr;
        std::function<void(const QUrl&)> openUrl = {};
        std::optional<QUrl> updateManifest = std::nullopt;
        // How long a second of the synchronisation's plan lasts, in seconds: the tests compress the pauses after
        // refusals and the checks of the server with it.
        double timeScale = 1.0;
    };

    explicit AppAssembly(QApplication& application);
    AppAssembly(QApplication& application, Edges edges);
    ~AppAssembly();
    AppAssembly(const AppAssembly&) = delete;
    AppAssembly& operator=(const AppAssembly&) = delete;

    MervalonApp& app() const;
    AuthStore& auth() const;
    Settings& settings() const;

    // Runs the program with the process's arguments; its exit status. The options it answers itself (StartOptions)
    // come first, before the application or anything else is made. Then the per-user claim comes before anything is
    // built: when a copy already runs for this user, brings it to the front and ends with status 0; when that copy
    // does not answer, says so and ends with status 1; otherwise assembles the program, shows its window and runs
    // until it quits.
    static int run(int argc, char* argv[]);

    // Shows the window, in front.
    void show();

private:
    AppAssembly(QApplication& application, Edges edges, std::unique_ptr<RunningInstance> instance);
    static int runWindow(QApplication& application);

    struct Services;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<MervalonApp> m_app;
    std::unique_ptr<RunningInstance> m_instance;
};
