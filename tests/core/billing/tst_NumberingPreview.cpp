/*
 * Tests the preview of the next document number: which number a kind gets next, what a typed start
 * value is stored as, and where the counters come from. The first tests are plain calls on
 * NumberingPreview with tables of inputs. The later ones run loadCounters against a fake server
 * and compare the whole Counters value, a table plus an optional line of text for the user. Where
 * a token matters, it has to be in the fake secrets before the call. Counter keys have the form
 * kind|period, the period being a year, a month or the word all.
 */
#include "AccountFixture.h"
#include "Await.h"

#include "billing/NumberingPreview.h"
#include "model/BillingSettings.h"

#include <QTest>

using Phase = AuthStore::Phase;
using Counters = NumberingPreview::Counters;

namespace {

// Compared letter by letter with the text that loadCounters gives, so a new wording there has to
// be repeated here.
const QString offline = QStringLiteral("Hors ligne : le prochain numéro affiché peut être inexact.");
const QString numberingPath = QStringLiteral("/api/app/numbering");

// Entries are inserted in order, so for a key given twice the later value stays.
QMap<QString, qint64> table(std::initializer_list<std::pair<QString, qint64>> entries)
{
    QMap<QString, qint64> made;
    for (const auto& [key, value] : entries)
        made.insert(key, value);
    return made;
}

} // namespace

using CounterTable = QMap<QString, qint64>;

class TestNumberingPreview : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this first and then runs nextNumber() once per row; column names and types must
    // match its QFETCH lines. The rows pin one rule: the number is the larger of the start value
    // and the counter plus one, with the counter looked up under the kind and the period that
    // follows from the pattern's date parts.
    void nextNumber_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<CounterTable>("counters");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");

        const QDateTime march(QDate(2026, 3, 14), QTime(10, 0));
        const QString invoice = QStringLiteral("F{AAAA}-{N:4}");
        // With no counter the start value 1 is used, and {N:4} pads it to 0001.
        QTest::newRow("quote, defaults") << DocumentKind::quote << QStringLiteral("D{AAAA}-{N:4}") << qint64(1)
                                         << CounterTable() << march << QStringLiteral("D2026-0001");
        QTest::newRow("credit, defaults") << DocumentKind::credit << QStringLiteral("NC{AAAA}-{N:4}") << qint64(1)
                                          << CounterTable() << march << QStringLiteral("NC2026-0001");
        QTest::newRow("after 41") << DocumentKind::invoice << invoice << qint64(1)
                                  << table({{QStringLiteral("invoice|2026"), 41}}) << march
                                  << QStringLiteral("F2026-0042");
        // The larger of 100 and 41 + 1 is 100: a high start skips ahead.
        QTest::newRow("start above the counter")
            << DocumentKind::invoice << invoice << qint64(100) << table({{QStringLiteral("invoice|2026"), 41}}) << march
            << QStringLiteral("F2026-0100");
        // The larger of 30 and 41 + 1 is 42, so a low start can't bring back a number already
        // counted.
        QTest::newRow("start below the counter")
            << DocumentKind::invoice << invoice << qint64(30) << table({{QStringLiteral("invoice|2026"), 41}}) << march
            << QStringLiteral("F2026-0042");
        // The 41 belongs to 2025 and the date lies in 2026, so counting begins again at the start
        // value.
        QTest::newRow("another year's counter")
            << DocumentKind::invoice << invoice << qint64(1) << table({{QStringLiteral("invoice|2025"), 41}}) << march
            << QStringLiteral("F2026-0001");
        QTest::newRow("another series' counter")
            << DocumentKind::invoice << invoice << qint64(1) << table({{QStringLiteral("quote|2026"), 41}}) << march
            << QStringLiteral("F2026-0001");
        // {MM} narrows the period to 2026-03: the 7 stored there gives 008, and the yearly 90 is
        // ignored.
        QTest::newRow("monthly") << DocumentKind::invoice << QStringLiteral("F{AAAA}{MM}-{N:3}") << qint64(1)
                                 << table(
                                        {{QStringLiteral("invoice|2026-03"), 7}, {QStringLiteral("invoice|2026"), 90}})
                                 << march << QStringLiteral("F202603-008");
        // A pattern without date parts counts under the word all, and {N} without a width adds no
        // zeros: 9 + 1 gives 10.
        QTest::newRow("no date: all") << DocumentKind::quote << QStringLiteral("Q-{N}") << qint64(1)
                                      << table({{QStringLiteral("quote|all"), 9}}) << march << QStringLiteral("Q-10");
        // Midnight on 1 January already belongs to the new period. The year comes from the date
        // passed in, so the result doesn't depend on the day the test runs.
        QTest::newRow("new year") << DocumentKind::invoice << invoice << qint64(1)
                                  << table({{QStringLiteral("invoice|2026"), 41}})
                                  << QDateTime(QDate(2027, 1, 1), QTime(0, 0)) << QStringLiteral("F2027-0001");
    }

    void nextNumber()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(QString, pattern);
        QFETCH(qint64, start);
        // The alias is needed here: the comma in QMap<QString, qint64> would split the macro's
        // arguments.
        QFETCH(CounterTable, counters);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);

        BillingSettings settings;
        // There is no default branch, so a kind added to DocumentKind needs its own case before
        // its rows can set a pattern or a start.
        switch (kind) {
        case DocumentKind::quote:
            settings.setQuotePattern(pattern);
            settings.setQuoteStart(start);
            break;
        case DocumentKind::invoice:
            settings.setInvoicePattern(pattern);
            settings.setInvoiceStart(start);
            break;
        case DocumentKind::credit:
            settings.setCreditPattern(pattern);
            settings.setCreditStart(start);
            break;
        }
        QCOMPARE(NumberingPreview::nextNumber(settings, kind, counters, now), expected);
    }

    void rowsAndDefaults()
    {
        // QList equality includes the order, so this fixes the sequence of the rows too. The outer
        // parentheses keep the commas of the braced list away from the macro.
        QCOMPARE(NumberingPreview::series(),
            (QList<DocumentKind>{DocumentKind::quote, DocumentKind::invoice, DocumentKind::credit}));
        QCOMPARE(NumberingPreview::defaultPattern(DocumentKind::quote), QStringLiteral("D{AAAA}-{N:4}"));
        QCOMPARE(NumberingPreview::defaultPattern(DocumentKind::invoice), QStringLiteral("F{AAAA}-{N:4}"));
        QCOMPARE(NumberingPreview::defaultPattern(DocumentKind::credit), QStringLiteral("NC{AAAA}-{N:4}"));
        QCOMPARE(NumberingPreview::rowTitle(DocumentKind::credit), QStringLiteral("Notes de crédit"));
    }

    // A start is stored as at least 1: an emptied field, 0 and -5 become 1, while 1 and 100 pass
    // unchanged.
    void storedStart_data()
    {
        QTest::addColumn<std::optional<qint64>>("typed");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("emptied") << std::optional<qint64>() << qint64(1);
        QTest::newRow("zero") << std::optional<qint64>(0) << qint64(1);
        QTest::newRow("negative") << std::optional<qint64>(-5) << qint64(1);
        QTest::newRow("one") << std::optional<qint64>(1) << qint64(1);
        QTest::newRow("hundred") << std::optional<qint64>(100) << qint64(100);
    }

    void storedStart()
    {
        QFETCH(std::optional<qint64>, typed);
        QFETCH(qint64, stored);
        QCOMPARE(NumberingPreview::storedStart(typed), stored);
    }

    void localModeCopiesTheLocalCountersWithoutAsking()
    {
        AccountFixture f;
        f.server.setStrict(true);
        // A valid token is stored on purpose: it is the local phase, not a missing token, that
        // keeps the server from being asked.
        f.secrets.set(QStringLiteral("token"), f.signedInAccount());
        const CounterTable local = table({{QStringLiteral("invoice|2026"), 12}});
        const Counters loaded = Await::result(NumberingPreview::loadCounters(Phase::local, local, &f.secrets, f.api()));
        QCOMPARE(loaded, (Counters{local, std::nullopt}));
        QVERIFY(f.server.requests().isEmpty());
        QVERIFY(f.server.unexpectedRequests().isEmpty());
    }

    void noTokenAsksNothingAndSaysNothing()
    {
        AccountFixture f;
        f.server.setStrict(true);
        const Counters loaded = Await::result(NumberingPreview::loadCounters(
            Phase::signedIn, table({{QStringLiteral("invoice|2026"), 12}}), &f.secrets, f.api()));
        // Without a token the result is an empty table and no line of text; the local 12 passed in
        // must not appear as if it came from the account.
        QCOMPARE(loaded, Counters{});
        QVERIFY(f.server.requests().isEmpty());
    }

    void theServerTellsItsCounters()
    {
        AccountFixture f;
        qint64 id = 0;
        // signedInAccount() also writes the account's id, which the next statement needs to reach
        // that account on the fake server.
        f.secrets.set(QStringLiteral("token"), f.signedInAccount(&id));
        f.server.account(id)->counters
            = table({{QStringLiteral("invoice|2026"), 41}, {QStringLiteral("quote|all"), 3}});
        // The local table says 999 for the same key, so a result that mixed in local counters
        // would differ from the expected 41.
        const Counters loaded = Await::result(NumberingPreview::loadCounters(
            Phase::signedIn, table({{QStringLiteral("invoice|2026"), 999}}), &f.secrets, f.api()));
        QCOMPARE(loaded,
            (Counters{table({{QStringLiteral("invoice|2026"), 41}, {QStringLiteral("quote|all"), 3}}), std::nullopt}));
        QCOMPARE(f.server.requests("GET", numberingPath).size(), 1);
    }

    // The numbers select the cases of the switch in the test. A row without a case would run with
    // a working server and fail on the 41 it returns.
    void failuresGiveTheOfflineLine_data()
    {
        QTest::addColumn<int>("failure");
        QTest::newRow("unreachable") << 0;
        QTest::newRow("session refused") << 1;
        QTest::newRow("server error") << 2;
        QTest::newRow("unreadable body") << 3;
    }

    void failuresGiveTheOfflineLine()
    {
        QFETCH(int, failure);
        AccountFixture f;
        qint64 id = 0;
        f.secrets.set(QStringLiteral("token"), f.signedInAccount(&id));
        f.server.account(id)->counters = table({{QStringLiteral("invoice|2026"), 41}});
        switch (failure) {
        case 0:
            // Set before f.api() is called further down, so that the client is made with the
            // refused address in the settings.
            f.settings.setValue(APIClient::serverKey, refusedAddress());
            break;
        case 1:
            f.secrets.set(QStringLiteral("token"), QStringLiteral("not-a-session"));
            break;
        case 2:
            f.server.inject("GET", numberingPath, FakeServer::Fault::status(500));
            break;
        case 3:
            // The object is never closed, so the body can't be parsed although it is announced as
            // JSON.
            f.server.inject("GET", numberingPath,
                FakeServer::Fault::answer(FakeServer::Reply::bytes("{\"counters\": 12", "application/json")));
            break;
        }
        const Counters loaded
            = Await::result(NumberingPreview::loadCounters(Phase::signedIn, {}, &f.secrets, f.api(0.05)));
        // The server holds 41 for this account, yet each failure has to give an empty table
        // together with the offline text.
        QCOMPARE(loaded, (Counters{{}, offline}));
    }
};

// Runs with QCoreApplication, without a GUI. The moc include below it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestNumberingPreview)
#include "tst_NumberingPreview.moc"
