#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class QFileSystemWatcher;

// The system's time zone, named in TZ while the program runs. With TZ unset, the C library looks at the system's
// zone file again at every conversion to or from local time (a file status read under a lock that every thread
// shares), and the screens cut tens of thousands of dates into days and months. Named, the zone is read once. Only a
// name whose zone file holds the very bytes of the system's zone file is used, so local time stays what it was,
// summer-time changes included; a TZ the user set is left alone.
namespace SystemTimeZone {

// Where the system keeps its zone; the tests give folders of their own.
struct Places {
    QString localtime = QStringLiteral("/etc/localtime");
    QString timezone = QStringLiteral("/etc/timezone");
    // The zones' folder, where the C library reads a zone named in TZ.
    QString zoneinfo = qEnvironmentVariable("TZDIR", QStringLiteral("/usr/share/zoneinfo"));
};

// The name of the system's zone ("Europe/Brussels"): the zone the localtime file links to, else the one the timezone
// file names; none when that zone's file does not hold the same bytes as the localtime file.
std::optional<QByteArray> name(const Places& places = Places());

// Names the system's zone in TZ when TZ is unset; true when it did. Called first in main, before any other thread:
// setting a variable while another thread reads one is not safe.
bool pin(const Places& places = Places());

// Whether pin() named the zone in this process.
bool pinned();

// Keeps TZ naming the system's zone while the program runs, made where pin() named it: a change of the system's zone
// (its localtime link replaced) is named in TZ at once, and TZ is unset when the new zone cannot be named.
class Follower : public QObject {
    Q_OBJECT

public:
    explicit Follower(const Places& places = Places(), QObject* parent = nullptr);

signals:
    // TZ now names another zone, or none when the new one cannot be named.
    void changed();

private:
    void check();

    Places m_places;
    QFileSystemWatcher* m_watcher = nullptr;
};

} // namespace SystemTimeZone
