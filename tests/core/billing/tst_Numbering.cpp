/*
 * Checks how document numbers and Belgian payment references are derived from a pattern, a date
 * and a counter. A pattern is first judged by problem; period then names the series whose counter
 * applies, and format and paymentReference turn that counter into a number and a reference. Most
 * tests are tables of single cases. One plays through a whole year of changing patterns, keeping
 * its own counters by period, and another rebuilds references from shared vectors. Those two use
 * files outside the project and skip when they are absent.
 */
#include "billing/Numbering.h"

#include "TestPaths.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <ctime>

namespace {

// Builds a local time, noon unless told otherwise, which keeps ordinary rows well away from a
// change of day.
QDateTime at(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

} // namespace

class TestNumbering : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Must run before any date is built, since local times depend on it. Qt Test calls
        // initTestCase ahead of the other slots and their data functions, and tzset makes the C
        // library read the new value.
        qputenv("TZ", "Europe/Brussels");
        tzset();
    }

    void format_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("number");
        QTest::newRow("invoice") << "F{AAAA}-{N:4}" << qint64(7) << at(2025, 3, 14) << "F2025-0007";
        // The width is a minimum: a counter of five digits in a field of four is written in full.
        QTest::newRow("never cut") << "D{AAAA}-{N:4}" << qint64(12345) << at(2025, 3, 14) << "D2025-12345";
        QTest::newRow("month") << "NC{AA}{MM}-{N:3}" << qint64(5) << at(2025, 11, 3) << "NC2511-005";
        QTest::newRow("short year") << "F{AA}-{N}" << qint64(42) << at(2026, 1, 2) << "F26-42";
        QTest::newRow("two plain counters") << "F{N}-{N}" << qint64(9) << at(2026, 1, 2) << "F9-9";
        // Only the first token with a width is replaced, whereas the row above shows a plain {N}
        // replaced wherever it stands.
        QTest::newRow("first padded only") << "{N:2}/{N:2}" << qint64(3) << at(2026, 1, 2) << "03/{N:2}";
        QTest::newRow("unknown token stays") << "{YYYY}-{N:4}" << qint64(7) << at(2026, 1, 2) << "{YYYY}-0007";
        QTest::newRow("width 0") << "F{N:0}" << qint64(7) << at(2026, 1, 2) << "F7";
        QTest::newRow("two-digit width is no token") << "F-{N}{N:12}" << qint64(7) << at(2026, 1, 2) << "F-7{N:12}";
        QTest::newRow("lower-case n") << "F{n}-{N}" << qint64(7) << at(2026, 1, 2) << "F{n}-7";
        // The digit is an Arabic-Indic three. Read as 3 it would give F007; the expected F7 shows
        // that it counts as width 1.
        QTest::newRow("non-ASCII digit reads as width 1") << "F{N:\u0663}" << qint64(7) << at(2026, 1, 2) << "F7";
        QTest::newRow("year 999 padded") << "{AAAA}/{AA}-{N}" << qint64(1) << at(999, 6, 1) << "0999/99-1";
        QTest::newRow("31 Dec before midnight")
            << "F{AAAA}-{N:4}" << qint64(1) << at(2025, 12, 31, 23, 59) << "F2025-0001";
        // The sign takes up one of the four places, so only two zeros are added before the 5.
        QTest::newRow("negative counter") << "F{N:4}" << qint64(-5) << at(2026, 1, 2) << "F-005";
    }

    void format()
    {
        QFETCH(QString, pattern);
        QFETCH(qint64, counter);
        QFETCH(QDateTime, date);
        QFETCH(QString, number);
        QCOMPARE(Numbering::format(pattern, counter, date), number);
    }

    void formatUsesTheMachineTimeZone()
    {
        // 23:30 UTC on 31 December is already 1 January in Brussels.
        const QDateTime utc(QDate(2025, 12, 31), QTime(23, 30), Qt::UTC);
        // Number and period must move to the new year together. If only one used local time, a
        // number showing 2026 would take its counter from the series of 2025.
        QCOMPARE(Numbering::format("F{AAAA}{MM}-{N}", 1, utc), QStringLiteral("F202601-1"));
        QCOMPARE(Numbering::period("F{AAAA}-{N}", utc), QStringLiteral("2026"));
    }

    void period_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("period");
        // A month in the pattern starts a new series each month, a year alone starts one each
        // year, and without either the series never restarts.
        QTest::newRow("month") << "F{AAAA}{MM}-{N}" << at(2025, 3, 14) << "2025-03";
        QTest::newRow("year") << "F{AAAA}-{N}" << at(2025, 3, 14) << "2025";
        // The period keeps four digits even if the number shows two, so {AA} and {AAAA} share the
        // same yearly series.
        QTest::newRow("short year still full year") << "F{AA}-{N}" << at(2026, 3, 14) << "2026";
        QTest::newRow("no date") << "F-{N}" << at(2026, 3, 14) << "all";
        QTest::newRow("no date, other year") << "F-{N}" << at(1999, 1, 1) << "all";
    }

    void period()
    {
        QFETCH(QString, pattern);
        QFETCH(QDateTime, date);
        QFETCH(QString, period);
        QCOMPARE(Numbering::period(pattern, date), period);
    }

    void problem_data()
    {
        const QString noCounter = "Le format doit contenir le compteur {N} (ou {N:4} pour 4 chiffres).";
        const QString tooLong = "Format trop long (30 caractères maximum).";
        const QString noYear = "Avec {MM}, ajoutez aussi l’année ({AAAA} ou {AA}).";
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("message"); // empty: no problem
        QTest::newRow("defaults") << "F{AAAA}-{N:4}"
                                  << "";
        QTest::newRow("no counter") << "F{AAAA}" << noCounter;
        // This pattern breaks two rules at once, being 40 characters long as well; the missing
        // counter is the one reported.
        QTest::newRow("no counter, long: counter first") << QString(40, u'X') << noCounter;
        QTest::newRow("two-digit width") << "{N:12}" << noCounter;
        // One valid counter token is enough, even though {N:12} next to it would be refused alone.
        QTest::newRow("second token accepted") << "F-{N}{N:12}"
                                               << "";
        // The token itself counts towards the limit: 27 letters and the three characters of {N}
        // make exactly 30.
        QTest::newRow("30 characters") << QString(27, u'X') + "{N}"
                                       << "";
        QTest::newRow("31 characters") << QString(28, u'X') + "{N}" << tooLong;
        // The e and its combining accent are two code units but one visible character, so 31 code
        // units still count as 30.
        QTest::newRow("30 graphemes of several code units")
            << QString(27, u'X').replace(0, 1, QStringLiteral("e\u0301")) + "{N}"
            << "";
        // Each flag takes four UTF-16 code units, 111 in all with the token, and still counts as
        // one character.
        QTest::newRow("30 emoji flags") << QString("🇧🇪").repeated(27) + "{N}"
                                        << "";
        QTest::newRow("month without year") << "F{MM}-{N}" << noYear;
        QTest::newRow("month with short year") << "F{AA}{MM}-{N}"
                                               << "";
        QTest::newRow("spaces and unknown braces") << "F {x} {N}"
                                                   << "";
    }

    void problem()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, message);
        const auto found = Numbering::problem(pattern);
        QCOMPARE(found.value_or(QString()), message);
    }

    void structuredReference_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<QString>("reference");
        // Two digits of the year, eight of the counter and two of check. For 2025 and 1 the base
        // is 2500000001, whose remainder modulo 97 is 86, hence the ending 0186.
        QTest::newRow("1") << 2025 << qint64(1) << "+++250/0000/00186+++";
        QTest::newRow("42") << 2025 << qint64(42) << "+++250/0000/04230+++";
        // 2500000012 divides by 97 without remainder, and in that case the check digits are 97
        // instead of 00.
        QTest::newRow("check 0 becomes 97") << 2025 << qint64(12) << "+++250/0000/01297+++";
        QTest::newRow("2009") << 2009 << qint64(7) << "+++090/0000/00757+++";
        QTest::newRow("nine-digit counter") << 2025 << qint64(123456789) << "+++252/3456/78943+++";
        // Only the last eight digits of the counter fit, so 100000001 gives the same reference as
        // 1. paymentReference refuses counters beyond its ranges instead of wrapping like this.
        QTest::newRow("last eight digits") << 2025 << qint64(100000001) << "+++250/0000/00186+++";
    }

    void structuredReference()
    {
        QFETCH(int, year);
        QFETCH(qint64, counter);
        QFETCH(QString, reference);
        QCOMPARE(Numbering::structuredReference(year, counter), reference);
    }

    void paymentReference_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<int>("year");
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<QString>("reference");
        // The eight digits after the year are shared out so that series cannot meet. Yearly
        // counters use them directly up to 89999999; monthly ones take a 9, the month and five
        // digits; undated ones start from 92000000.
        QTest::newRow("yearly, as always") << "2026" << 2026 << qint64(1) << "+++260/0000/00170+++";
        QTest::newRow("yearly, last of its range") << "2026" << 2026 << qint64(89999999) << "+++268/9999/99973+++";
        QTest::newRow("yearly, beyond its range") << "2026" << 2026 << qint64(90000000) << "";
        QTest::newRow("January") << "2026-01" << 2026 << qint64(1) << "+++269/0100/00168+++";
        QTest::newRow("February") << "2026-02" << 2026 << qint64(1) << "+++269/0200/00161+++";
        QTest::newRow("December, last of its range") << "2026-12" << 2026 << qint64(99999) << "+++269/1299/99979+++";
        // With a sixth digit the counter would run into the place of the month, so there is no
        // reference at all.
        QTest::newRow("a month beyond its range") << "2026-12" << 2026 << qint64(100000) << "";
        QTest::newRow("month out of the calendar") << "2026-13" << 2026 << qint64(1) << "";
        // 92000000 + 1 gives 92000001 after the 26 of the year. The undated range lies above
        // December's, which ends at 91299999.
        QTest::newRow("without a date") << "all" << 2026 << qint64(1) << "+++269/2000/00132+++";
        QTest::newRow("without a date, next year") << "all" << 2027 << qint64(5) << "+++279/2000/00520+++";
        QTest::newRow("without a date, last of its range")
            << "all" << 2026 << qint64(7999999) << "+++269/9999/99952+++";
        // 92000000 + 8000000 would need nine digits, so 7999999 is the last counter that fits.
        QTest::newRow("without a date, beyond its range") << "all" << 2026 << qint64(8000000) << "";
        QTest::newRow("negative counter") << "2026" << 2026 << qint64(-1) << "";
    }

    void paymentReference()
    {
        QFETCH(QString, period);
        QFETCH(int, year);
        QFETCH(qint64, counter);
        QFETCH(QString, reference);
        // Having no reference is compared as an empty string, which is how the table writes a
        // refused counter.
        QCOMPARE(Numbering::paymentReference(period, year, counter).value_or(QString()), reference);
    }

    // A year of invoices whose pattern changes along the way (yearly, monthly, with a short year, without a date,
    // back to yearly): each series counts on from where it was, and no reference comes twice. The shared checker
    // accepts every one.
    void paymentReferencesNeverRepeat()
    {
        struct Stretch {
            QString pattern;
            int firstMonth;
            int lastMonth;
            int perMonth;
        };
        const QList<Stretch> year{
            {QStringLiteral("F{AAAA}-{N:4}"), 1, 2, 40},
            {QStringLiteral("F{AAAA}{MM}-{N:3}"), 3, 5, 60},
            {QStringLiteral("F-{N}"), 6, 7, 30},
            {QStringLiteral("F{AA}{MM}-{N}"), 8, 9, 50},
            {QStringLiteral("F{AAAA}-{N:4}"), 10, 12, 40},
        };
        QMap<QString, qint64> counters;
        QStringList references;
        QSet<QString> seen;
        for (const Stretch& stretch : year) {
            for (int month = stretch.firstMonth; month <= stretch.lastMonth; ++month) {
                for (int i = 0; i < stretch.perMonth; ++i) {
                    // Days run from 1 to 28 and start over, so the date exists in every month,
                    // February included.
                    const QDateTime date = at(2026, month, 1 + i % 28);
                    const QString period = Numbering::period(stretch.pattern, date);
                    // A period seen for the first time starts from zero and so gets 1. The yearly
                    // series stops at 80 in February and goes on at 81 in October, when its
                    // pattern returns.
                    const qint64 counter = ++counters[period];
                    const auto reference = Numbering::paymentReference(period, 2026, counter);
                    // The macro leaves the test on failure, so the reference can be dereferenced
                    // in the lines after it.
                    QVERIFY(reference);
                    QVERIFY2(!seen.contains(*reference),
                        qPrintable(*reference + " twice, at " + Numbering::format(stretch.pattern, counter, date)));
                    seen.insert(*reference);
                    references.append(*reference);
                }
            }
        }
        QCOMPARE(references.size(), 40 * 2 + 60 * 3 + 30 * 2 + 50 * 2 + 40 * 3);

        const QString shared = TestPaths::sharedDir();
        // Comes after the loop, so the check for repeats has already run even where the validators
        // are absent.
        if (shared.isEmpty())
            QSKIP("the shared validators are not beside the project");
        QProcess checker;
        // All 540 references go to the script as arguments of a single call.
        checker.start(shared + "/validators/check-be-ogm.sh", references);
        QVERIFY(checker.waitForFinished(60000));
        // The exit code means something only after a normal exit, so this comes first.
        QCOMPARE(checker.exitStatus(), QProcess::NormalExit);
        QVERIFY2(checker.exitCode() == 0, checker.readAllStandardOutput().constData());
    }

    // Every reference of the shared vectors is taken apart into year and counter and rebuilt by our code: valid
    // ones must come back identical (digits for the other delimiters), invalid ones must never be produced.
    void structuredReferenceAgreesWithSharedVectors()
    {
        const QString shared = TestPaths::sharedDir();
        if (shared.isEmpty())
            QSKIP("the shared validators are not beside the project");
        QFile file(shared + "/validators/fixtures/be-ogm/vectors.tsv");
        QVERIFY(file.open(QIODevice::ReadOnly));
        int valid = 0;
        int invalid = 0;
        // Matches everything that is not a digit; removing the matches leaves the digits alone.
        const QRegularExpression digitsOnly(QStringLiteral("[^0-9]"));
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const QString row = QString::fromUtf8(raw);
            if (row.isEmpty() || row.startsWith(u'#'))
                continue;
            const QStringList columns = row.split(u'\t');
            QVERIFY(columns.size() >= 2);
            const QString reference = columns.at(0);
            QString digits = reference;
            digits.remove(digitsOnly);
            if (columns.at(1) == QLatin1String("valid")) {
                QCOMPARE(digits.size(), 12);
                // The positions mirror how a reference is built: 250000000186 splits into 25,
                // 00000001 and 86, so the year is 2025 and the counter 1. The check digits are
                // left out, because the rebuilt reference has to find them again.
                const int year = 2000 + digits.left(2).toInt();
                const qint64 counter = digits.mid(2, 8).toLongLong();
                QString rebuilt = Numbering::structuredReference(year, counter);
                // The full text is compared before the next line, which strips the rebuilt string
                // in place. References with other delimiters are compared by their digits only.
                if (reference.startsWith(QLatin1String("+++")))
                    QCOMPARE(rebuilt, reference);
                QCOMPARE(rebuilt.remove(digitsOnly), digits);
                ++valid;
            } else {
                // Ten digits are needed to read a year and a counter. Shorter invalid rows are
                // only counted, as there is nothing to rebuild.
                if (digits.size() >= 10) {
                    const int year = 2000 + digits.left(2).toInt();
                    const qint64 counter = digits.mid(2, 8).toLongLong();
                    QVERIFY2(Numbering::structuredReference(year, counter) != reference, qPrintable(reference));
                }
                ++invalid;
            }
        }
        // Without these minimums an empty or truncated vector file would pass, since the loop
        // would have compared little or nothing.
        QVERIFY(valid >= 10);
        QVERIFY(invalid >= 4);
    }
};

QTEST_GUILESS_MAIN(TestNumbering)
#include "tst_Numbering.moc"
