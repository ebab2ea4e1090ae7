#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

// The user's preferences under their exact key names. The application uses the standard location; tests give a
// file of their own so that nothing leaks between them.
class Settings {
public:
    Settings(); // the user's settings of the application
    explicit Settings(const QString& iniPath); // a settings file of its own

    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;
    QString string(const QString& key) const; // empty when absent
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    void sync();

private:
    std::unique_ptr<QSettings> m_settings;
};
