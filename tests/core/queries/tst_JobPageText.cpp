/*
 * Checks the texts of the job page and the phone numbers and message links made from stored text.
 * Nothing here opens a store: the functions get plain values or a job linked to a vehicle in
 * memory. Gain and phone run from tables whose result is optional, where nullopt means that there
 * is nothing to show or to dial. The test of the spring gap depends on the time zone of the
 * process and skips its last checks where that night has no gap.
 */
#include "model/Client.h"
#include "model/Job.h"
#include "model/Vehicle.h"
#include "queries/JobPageText.h"
#include "queries/MessageLinks.h"

#include <QTest>
#include <QUrlQuery>

class tst_JobPageText : public QObject {
    Q_OBJECT

private slots:
    void gain_data()
    {
        QTest::addColumn<std::optional<qint64>>("stock");
        QTest::addColumn<std::optional<qint64>>("tuned");
        QTest::addColumn<std::optional<QString>>("text");
        // QTest wants each value of a row to have the exact type of its column, so plain numbers
        // and literals are wrapped in optionals first.
        const auto some = [](qint64 v) { return std::optional<qint64>(v); };
        const auto text = [](const char* t) { return std::optional<QString>(QString::fromUtf8(t)); };
        // 40 of 150 is 26.67 %, rounded to 27.
        QTest::newRow("gain") << some(150) << some(190) << text("+40 ch  (+27 %)");
        QTest::newRow("half a percent up") << some(200) << some(201) << text("+1 ch  (+1 %)");
        // -1 of 200 is -0.5 %, which goes to -1; rounding halves upwards would give 0 here and
        // still pass the row above.
        QTest::newRow("half a percent down") << some(200) << some(199) << text("-1 ch  (-1 %)");
        QTest::newRow("loss") << some(150) << some(140) << text("-10 ch  (-7 %)");
        // No change counts as a gain and takes the plus signs.
        QTest::newRow("equal") << some(150) << some(150) << text("+0 ch  (+0 %)");
        // A percentage of 0 cannot be worked out, so the whole text is left out, the difference in
        // "ch" included.
        QTest::newRow("stock 0") << some(0) << some(190) << std::optional<QString>();
        QTest::newRow("no stock") << std::optional<qint64>() << some(190) << std::optional<QString>();
        QTest::newRow("no tuned") << some(150) << std::optional<qint64>() << std::optional<QString>();
    }

    // Plain numbers, two spaces before the parenthesis, halves away from zero, a loss without plus signs.
    void gain()
    {
        QFETCH(std::optional<qint64>, stock);
        QFETCH(std::optional<qint64>, tuned);
        QFETCH(std::optional<QString>, text);
        QCOMPARE(JobPageText::gain(stock, tuned, QStringLiteral("ch")), text);
    }

    void headerTexts()
    {
        auto job = std::make_shared<Job>();
        job->setDate(QDateTime(QDate(2026, 12, 13), QTime(15, 0)));
        QCOMPARE(JobPageText::navigationTitle(*job), QStringLiteral("Intervention"));
        QCOMPARE(JobPageText::largeName(*job), QStringLiteral("VÉHICULE"));
        // The job has a date, but without a vehicle the line stays empty; once the vehicle is
        // linked, the date alone fills it.
        QCOMPARE(JobPageText::vehicleLine(*job), QString());

        auto vehicle = std::make_shared<Vehicle>();
        vehicle->appendJob(job);
        QCOMPARE(JobPageText::vehicleLine(*job), QStringLiteral("13 déc. 2026"));
        vehicle->setPlate(QStringLiteral("1-abc-234"));
        vehicle->setEcu(QStringLiteral("EDC17"));
        // Only the parts that are set are joined, in the order plate, ECU, date, so the separator
        // never stands beside an empty part.
        QCOMPARE(JobPageText::vehicleLine(*job), QStringLiteral("1-ABC-234 · EDC17 · 13 déc. 2026"));
        vehicle->setBrand(QStringLiteral("Audi"));
        QCOMPARE(JobPageText::navigationTitle(*job), QStringLiteral("Audi"));
        QCOMPARE(JobPageText::largeName(*job), QStringLiteral("AUDI"));
        QCOMPARE(JobPageText::figure(std::nullopt), QStringLiteral("—"));
        // No thousands separator, whatever the size of the figure suggests.
        QCOMPARE(JobPageText::figure(1234), QStringLiteral("1234"));
    }

    // Brussels springs from 02:00 to 03:00 on 29 March 2026: a time picked in between is stored valid, after it.
    void pickedDateInTheSpringGap()
    {
        const QDate spring(2026, 3, 29);
        const QDateTime picked = JobPageText::pickedDate(spring, QTime(2, 30));
        QVERIFY(picked.isValid());
        // A valid 02:30 is taken to mean a zone without a gap that night, where the expected 03:00
        // would not hold. The check above has already run by then.
        if (QDateTime(spring, QTime(2, 30)).isValid())
            QSKIP("This time zone has no gap that night");
        // The result is the end of the gap, 03:00, and not 03:30, which adding the lost hour would
        // give. One minute before the gap, 01:59 stays as picked.
        QCOMPARE(picked, QDateTime(spring, QTime(3, 0)));
        QCOMPARE(JobPageText::pickedDate(spring, QTime(1, 59)), QDateTime(spring, QTime(1, 59)));
    }

    void phone_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<std::optional<QString>>("phone");
        const auto text = [](const char* t) { return std::optional<QString>(QString::fromUtf8(t)); };
        // The national 0 gives way to 32, so 0470123456 becomes 32470123456.
        QTest::newRow("national with blanks") << QStringLiteral(" 0470 12 34 56 ") << text("32470123456");
        QTest::newRow("plus and country code") << QStringLiteral("+32 470 12 34 56") << text("32470123456");
        QTest::newRow("double zero") << QStringLiteral("0032 470 12 34 56") << text("32470123456");
        // After a "+" no zero is rewritten, so the 0 in parentheses stays among the digits.
        QTest::newRow("plus keeps a national zero") << QStringLiteral("+32 (0)470 12 34 56") << text("320470123456");
        // With no "+" and no leading zero the digits are kept as they are, and no country code is
        // added.
        QTest::newRow("neither") << QStringLiteral("470 12 34 56") << text("470123456");
        // The minimum of 8 digits applies after the rewriting: 003247012 has 9, but 3247012 is
        // left with 7.
        QTest::newRow("double zero, 9 digits in all") << QStringLiteral("003247012") << std::optional<QString>();
        QTest::newRow("7 digits") << QStringLiteral("1234567") << std::optional<QString>();
        QTest::newRow("8 digits") << QStringLiteral("12345678") << text("12345678");
        QTest::newRow("empty") << QString() << std::optional<QString>();
        QTest::newRow("other digits as ASCII") << QStringLiteral("٠٤٧٠١٢٣٤٥٦") << text("32470123456");
        // "²" and "½" are numeric characters but not decimal digits, so they must not end up as 2
        // or anything else.
        QTest::newRow("other numerics dropped") << QStringLiteral("0470 12 34 56²½") << text("32470123456");
        // The digits start with 3, so the result is the same whether or not the "+" behind the
        // line break counts as leading.
        QTest::newRow("line break is not trimmed") << QStringLiteral("\n+32 470 12 34 56") << text("32470123456");
    }

    // International digits only; the leading "+" decides whether "00" or "0" is rewritten.
    void phone()
    {
        QFETCH(QString, stored);
        QFETCH(std::optional<QString>, phone);
        QCOMPARE(MessageLinks::phone(stored), phone);
    }

    // Every character of the text that is no letter, digit or "-._~" is escaped, so "+", "&", "=", "?" and "#"
    // stay text and the line break, "é" and "—" go as UTF-8.
    void links()
    {
        const QString text = QStringLiteral("Bonjour Hélène — prêt\n1+1 & a=b ? #1 / fin");
        const QByteArray encoded
            = "Bonjour%20H%C3%A9l%C3%A8ne%20%E2%80%94%20pr%C3%AAt%0A1%2B1%20%26%20a%3Db%20%3F%20%231%20%2F%20fin";
        QCOMPARE(MessageLinks::encodedText(text), encoded);
        const auto whatsApp = MessageLinks::whatsApp(QStringLiteral("32470123456"), text);
        QVERIFY(whatsApp);
        QCOMPARE(whatsApp->toEncoded(), QByteArray("https://wa.me/32470123456?text=") + encoded);
        QCOMPARE(whatsApp->host(), QStringLiteral("wa.me"));
        QCOMPARE(whatsApp->path(), QStringLiteral("/32470123456"));
        // Decoding gives the text back whole; an unescaped "&" or "#" would have cut the value
        // short.
        QCOMPARE(QUrlQuery(*whatsApp).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), text);
        const auto sms = MessageLinks::sms(QStringLiteral("32470123456"), text);
        QVERIFY(sms);
        // The number is passed without a "+" and the SMS link adds it, while the WhatsApp link
        // above carries the bare digits.
        QCOMPARE(sms->toEncoded(), QByteArray("sms:+32470123456&body=") + encoded);
        // An empty number, or one with something other than digits such as "32/4", gives no link
        // at all.
        QVERIFY(!MessageLinks::whatsApp(QString(), text));
        QVERIFY(!MessageLinks::sms(QStringLiteral("32/4"), text));
    }
};

QTEST_GUILESS_MAIN(tst_JobPageText)
#include "tst_JobPageText.moc"
