/*
 * Checks reading the three date forms of HTTP: IMF-fixdate, RFC 850 and asctime. Each row pairs a
 * text with the moment it means, or with an invalid QDateTime when the text must be refused. The
 * reader is handed the current time as an argument, because a two-digit year has no century of its
 * own.
 */
#include "platform/HttpDate.h"

#include <QTest>

namespace {

// A fixed moment keeps the rows with two-digit years from changing their meaning as the real clock
// moves on.
const QDateTime now(QDate(2025, 12, 17), QTime(12, 0), Qt::UTC);

} // namespace

class TestHttpDate : public QObject {
    Q_OBJECT

private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDateTime>("at"); // invalid: not a date

        const QDateTime december(QDate(2025, 12, 17), QTime(12, 34, 56), Qt::UTC);
        QTest::newRow("IMF-fixdate") << QByteArray("Wed, 17 Dec 2025 12:34:56 GMT") << december;
        QTest::newRow("RFC 850") << QByteArray("Wednesday, 17-Dec-25 12:34:56 GMT") << december;
        QTest::newRow("asctime") << QByteArray("Wed Dec 17 12:34:56 2025") << december;
        QTest::newRow("asctime, one-digit day")
            << QByteArray("Sun Nov  6 08:49:37 1994") << QDateTime(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
        // A two-digit year more than 50 years ahead is the century before.
        QTest::newRow("RFC 850, 49 years ahead")
            << QByteArray("Sunday, 06-Nov-74 08:49:37 GMT") << QDateTime(QDate(2074, 11, 6), QTime(8, 49, 37), Qt::UTC);
        // 2076 would be more than 50 years after the fixed now, so 76 is read as 1976. That 6
        // November was a Saturday, so the row also shows that the day name is not held against the
        // date.
        QTest::newRow("RFC 850, 51 years ahead")
            << QByteArray("Sunday, 06-Nov-76 08:49:37 GMT") << QDateTime(QDate(1976, 11, 6), QTime(8, 49, 37), Qt::UTC);
        // QTime has no second 60, so a leap second is read as second 59 instead of being refused.
        QTest::newRow("leap second") << QByteArray("Wed, 31 Dec 2025 23:59:60 GMT")
                                     << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59), Qt::UTC);

        QTest::newRow("numeric zone") << QByteArray("Wed, 17 Dec 2025 12:34:56 +0000") << QDateTime();
        QTest::newRow("UTC for GMT") << QByteArray("Wed, 17 Dec 2025 12:34:56 UTC") << QDateTime();
        QTest::newRow("lower-case month") << QByteArray("Wed, 17 dec 2025 12:34:56 GMT") << QDateTime();
        QTest::newRow("long day name in IMF-fixdate")
            << QByteArray("Wednesday, 17 Dec 2025 12:34:56 GMT") << QDateTime();
        QTest::newRow("no such day") << QByteArray("Mon, 30 Feb 2026 10:00:00 GMT") << QDateTime();
        QTest::newRow("hour 24") << QByteArray("Wed, 17 Dec 2025 24:00:00 GMT") << QDateTime();
        QTest::newRow("one-digit day in IMF-fixdate") << QByteArray("Wed, 7 Dec 2025 12:34:56 GMT") << QDateTime();
        QTest::newRow("digits") << QByteArray("120") << QDateTime();
        QTest::newRow("empty") << QByteArray() << QDateTime();
        QTest::newRow("trailing text") << QByteArray("Wed, 17 Dec 2025 12:34:56 GMT soon") << QDateTime();
    }

    void read()
    {
        QFETCH(QByteArray, text);
        QFETCH(QDateTime, at);
        const std::optional<QDateTime> read = HttpDate::read(text, now);
        QCOMPARE(read.has_value(), at.isValid());
        if (read) {
            QCOMPARE(*read, at);
            // QDateTime compares moments, so a result in local time could pass the check above.
            // This one makes sure that it is in UTC.
            QCOMPARE(read->timeSpec(), Qt::UTC);
        }
    }
};

QTEST_MAIN(TestHttpDate)

#include "tst_HttpDate.moc"
