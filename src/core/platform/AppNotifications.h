#pragma once

#include <QObject>
#include <QString>

// The application-wide notifications by which the menu commands ask the main window to act: posted by name,
// without payload, delivered at once on the thread that posts.
class AppNotifications : public QObject {
    Q_OBJECT

public:
    // Asks the main window to open the global search.
    static inline const QString mervSearch = QStringLiteral("mervSearch");

    static AppNotifications& shared();

    void post(const QString& name);

signals:
    void posted(const QString& name);

private:
    AppNotifications() = default;
};
