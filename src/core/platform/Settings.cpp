/*
 * Forwards each call to one owned QSettings, which the constructor binds to the per-user native
 * store or to an INI file.
 */
#include "Settings.h"

Settings::Settings()
    : m_settings(std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Mervalon"), QStringLiteral("Mervalon")))
{
}

Settings::Settings(const QString& iniPath) : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

bool Settings::contains(const QString& key) const
{
    return m_settings->contains(key);
}

QVariant Settings::value(const QString& key) const
{
    return m_settings->value(key);
}

QString Settings::string(const QString& key) const
{
    return m_settings->value(key).toString();
}

void Settings::setValue(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
}

void Settings::remove(const QString& key)
{
    // Keys nested below this one, such as key/child, go too; an empty key clears everything.
    m_settings->remove(key);
}

void Settings::sync()
{
    m_settings->sync();
}
