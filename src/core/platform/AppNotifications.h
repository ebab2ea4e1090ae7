#pragma once

#include <QObject>
#include <QString>

// The application-wide notifications by which the menu commands ask the main window to act: posted by name,
// without payload, delivered at once on the thread that posts.
class AppNotifications : public QObject {
    Q_OBJECT

public:
    // Asks the main window to create a new client and open its editor.
    static inline const QString mervNewClient = QStringLiteral("mervNewClient");
    // Asks the main window to open the global search.
    static inline const QString mervSearch = QStringLiteral("mervSearch");
    // Asks the main window to open the branding settings.
    static inline const QString mervCustomize = QStringLiteral("mervCustomize");
    // Asks the main window to create the sample client.
    static inline const QString mervSampleData = QStringLiteral("mervSampleData");

    static AppNotifications& shared();

    void post(const QString& name);

signals:
    void posted(const QString& name);

private:
    AppNotifications() = default;
};
