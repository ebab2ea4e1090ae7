#include "TestZone.h"
#include "billing/AccountingPeriod.h"
#include "platform/SystemTimeZone.h"
#include "queries/AgendaWeek.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

const QString zoneinfo = QStringLiteral("/usr/share/zoneinfo");

// A system whose zone file is a link to the named zone, as the system's settings make it.
struct FakeSystem {
    QTemporaryDir folder;
    SystemTimeZone::Places places;

    FakeSystem()
    {
        places.localtime = folder.filePath(QStringLiteral("etc/localtime"));
        places.timezone = folder.filePath(QStringLiteral("etc/timezone"));
        places.zoneinfo = zoneinfo;
        QDir().mkpath(folder.filePath(QStringLiteral("etc")));
    }

    // Replaces the link in one step, as the system's settings do.
    bool link(const QString& zone) const
    {
        const QString fresh = places.localtime + QStringLiteral(".new");
        return QFile::link(QDir(zoneinfo).filePath(zone), fresh)
            && std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(places.localtime).constData()) == 0;
    }

    bool write(const QString& path, const QByteArray& bytes) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
};

QByteArray zoneFile(const QString& zone)
{
    QFile file(QDir(zoneinfo).filePath(zone));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Local time as the program cuts it, both ways, over two years with their summer-time changes: each hour as a local
// date, time and offset; each day's first instant; the wall times of the changes' nights; each month's and quarter's
// bounds; each week's Monday.
QStringList localTimes()
{
    QStringList seen;
    const QDateTime first(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    for (qint64 hour = 0; hour < 2 * 366 * 24; ++hour) {
        const QDateTime local = first.addSecs(hour * 3600).toLocalTime();
        seen << local.toString(Qt::ISODate) + QString::number(local.offsetFromUtc());
    }
    for (QDate day(2025, 1, 1); day.year() < 2027; day = day.addDays(1)) {
        seen << QString::number(day.startOfDay().toMSecsSinceEpoch());
        for (const QTime wall : {QTime(2, 30), QTime(3, 0)})
            seen << QString::number(QDateTime(day, wall).toMSecsSinceEpoch());
        const QDateTime noon(day, QTime(12, 0));
        seen << QString::number(AgendaWeek::startOfWeek(noon).toMSecsSinceEpoch());
        for (const auto kind : {AccountingPeriod::Kind::month, AccountingPeriod::Kind::quarter}) {
            const AccountingPeriod period = AccountingPeriod::containing(kind, noon);
            seen << QString::number(period.start.toMSecsSinceEpoch()) + u' '
                    + QString::number(period.end().toMSecsSinceEpoch()) + u' ' + period.fileLabel();
        }
    }
    return seen;
}

} // namespace

class TestSystemTimeZone : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_zone = qgetenv("TZ");
        if (zoneFile(QStringLiteral("Europe/Brussels")).isEmpty())
            QSKIP("The zones' folder is not installed.");
    }

    void cleanup() { setZone(m_zone); }

    void name_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("link") << "link" << QByteArray() << QByteArray("Europe/Brussels");
        QTest::newRow("link, another zone written")
            << "link" << QByteArray("Asia/Tokyo\n") << QByteArray("Europe/Brussels");
        QTest::newRow("copy named in the timezone file")
            << "copy" << QByteArray("Europe/Brussels\n") << QByteArray("Europe/Brussels");
        QTest::newRow("copy, another zone written") << "copy" << QByteArray("Asia/Tokyo\n") << QByteArray();
        QTest::newRow("copy, nothing written") << "copy" << QByteArray() << QByteArray();
        QTest::newRow("copy, a path written") << "copy" << QByteArray("../zoneinfo/Europe/Brussels\n") << QByteArray();
        QTest::newRow("no zone file") << "none" << QByteArray("Europe/Brussels\n") << QByteArray();
    }

    // Only a name whose zone holds the system's very bytes is given.
    void name()
    {
        QFETCH(QString, form);
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, expected);
        FakeSystem system;
        if (form == u"link")
            QVERIFY(system.link(QStringLiteral("Europe/Brussels")));
        if (form == u"copy")
            QVERIFY(system.write(system.places.localtime, zoneFile(QStringLiteral("Europe/Brussels"))));
        if (!written.isEmpty())
            QVERIFY(system.write(system.places.timezone, written));
        QCOMPARE(SystemTimeZone::name(system.places).value_or(QByteArray()), expected);
    }

    // The zone named in TZ gives every local time the system's zone file gives, the summer-time changes included.
    void pinnedZoneGivesTheSystemsLocalTimes()
    {
        FakeSystem system;
        QVERIFY(system.link(QStringLiteral("Europe/Brussels")));
        // What the C library does with TZ unset, reading this system's zone file instead of /etc/localtime.
        setZone(":" + QFile::encodeName(system.places.localtime));
        const QStringList fromFile = localTimes();
        QCOMPARE(fromFile.first(), QStringLiteral("2025-01-01T01:00:003600"));

        setZone(QByteArray());
        QVERIFY(SystemTimeZone::pin(system.places));
        QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Brussels"));
        QVERIFY(SystemTimeZone::pinned());
        QCOMPARE(localTimes(), fromFile);
    }

    // On this machine, too: TZ unset and the zone pin() names cut time the same way.
    void pinnedZoneMatchesThisMachine()
    {
        setZone(QByteArray());
        const QStringList unset = localTimes();
        if (!SystemTimeZone::pin())
            QSKIP("This machine's zone cannot be named.");
        QCOMPARE(localTimes(), unset);
    }

    void userZoneIsLeftAlone()
    {
        FakeSystem system;
        QVERIFY(system.link(QStringLiteral("Europe/Brussels")));
        setZone("Asia/Tokyo");
        QVERIFY(!SystemTimeZone::pin(system.places));
        QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Tokyo"));
    }

    // A change of the system's zone while the program runs shows at once; a zone that cannot be named is left to the
    // C library again.
    void followsTheSystemsChanges()
    {
        FakeSystem system;
        QVERIFY(system.link(QStringLiteral("Europe/Brussels")));
        setZone(QByteArray());
        QVERIFY(SystemTimeZone::pin(system.places));
        SystemTimeZone::Follower follower(system.places);
        QSignalSpy changes(&follower, &SystemTimeZone::Follower::changed);
        const QDateTime january(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);

        QVERIFY(system.link(QStringLiteral("America/New_York")));
        QTRY_COMPARE(qgetenv("TZ"), QByteArray("America/New_York"));
        QCOMPARE(january.toLocalTime().time(), QTime(7, 0));
        QCOMPARE(changes.size(), 1);

        QVERIFY(QFile::remove(system.places.localtime));
        QVERIFY(system.write(system.places.localtime, zoneFile(QStringLiteral("Asia/Tokyo"))));
        QTRY_VERIFY(!qEnvironmentVariableIsSet("TZ"));
        QCOMPARE(changes.size(), 2);
    }

private:
    QByteArray m_zone;
};

QTEST_GUILESS_MAIN(TestSystemTimeZone)
#include "tst_SystemTimeZone.moc"
