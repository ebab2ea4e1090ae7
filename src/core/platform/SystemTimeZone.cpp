#include "SystemTimeZone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QRegularExpression>

#include <ctime>

namespace SystemTimeZone {

namespace {

bool g_pinned = false;

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A relative name inside the zones' folder, which is all the C library and ICU read as a zone name.
bool plausible(const QString& name)
{
    static const QRegularExpression zoneName(QStringLiteral("^[A-Za-z0-9_+-]+(/[A-Za-z0-9_+-]+)*$"));
    return zoneName.match(name).hasMatch() && !name.split(u'/').contains(QStringLiteral(".."));
}

// The zone the localtime file links to, relative to the zones' folder as given or as the file system resolves it.
QString linkedName(const Places& places)
{
    const QString target = QFileInfo(places.localtime).symLinkTarget();
    if (target.isEmpty())
        return QString();
    const QString cleaned = QDir::cleanPath(target);
    for (const QString& folder : {QDir::cleanPath(places.zoneinfo), QFileInfo(places.zoneinfo).canonicalFilePath()}) {
        if (!folder.isEmpty() && cleaned.startsWith(folder + u'/'))
            return cleaned.mid(folder.size() + 1);
    }
    return QString();
}

} // namespace

std::optional<QByteArray> name(const Places& places)
{
    const QByteArray system = contents(places.localtime);
    if (system.isEmpty())
        return std::nullopt;
    QFile named(places.timezone);
    const QString written = named.open(QIODevice::ReadOnly) ? QString::fromUtf8(named.readLine()).trimmed() : QString();
    for (const QString& candidate : {linkedName(places), written}) {
        if (plausible(candidate) && contents(QDir(places.zoneinfo).filePath(candidate)) == system)
            return candidate.toUtf8();
    }
    return std::nullopt;
}

bool pin(const Places& places)
{
    if (qEnvironmentVariableIsSet("TZ"))
        return false;
    const std::optional<QByteArray> zone = name(places);
    if (!zone)
        return false;
    qputenv("TZ", *zone);
    tzset();
    g_pinned = true;
    return true;
}

bool pinned()
{
    return g_pinned;
}

Follower::Follower(const Places& places, QObject* parent)
    : QObject(parent), m_places(places), m_watcher(new QFileSystemWatcher(this))
{
    // The folder is watched, not the link: a watch on the link would follow it to the zone file it names.
    m_watcher->addPath(QFileInfo(m_places.localtime).absolutePath());
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &Follower::check);
}

void Follower::check()
{
    const std::optional<QByteArray> zone = name(m_places);
    const QByteArray current = qgetenv("TZ");
    if (zone && *zone != current)
        qputenv("TZ", *zone);
    else if (!zone && qEnvironmentVariableIsSet("TZ"))
        qunsetenv("TZ");
    else
        return;
    tzset();
    emit changed();
}

} // namespace SystemTimeZone
