/*
 * Tests the payment QR code of an invoice, from the decision whether there is a code at all,
 * through its eleven lines of text, to the pixels of the image. Tests build an invoice with
 * invoice(), alter it through a Change and compare the payload. Payloads that pass go to
 * checkSaved(), which writes the image and has an external program decode it in the background.
 * Those processes are shared by all the tests through m_pending, so a bad image may be reported
 * during a later test than the one that saved it, and cleanupTestCase() collects the rest.
 */
#include "QRDecoder.h"
#include "TestPaths.h"

#include "billing/PaymentQR.h"
#include "model/BillingDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Change = std::function<void(BillingDocument&)>;

// An issued invoice of 100.00 € before VAT at 21 % (121.00 € due) with a complete seller snapshot.
std::shared_ptr<BillingDocument> invoice(const Change& change = {})
{
    // The amount due follows from one line: 10000 cents at 21 % is 12100 cents. The rows below
    // count on this figure when they set paid or credited cents.
    auto made = std::make_shared<BillingDocument>(DocumentKind::invoice);
    BillingDocument& document = *made;
    DocumentLine line;
    line.description = QStringLiteral("Reprogrammation");
    line.unitCents = 10000;
    line.vatRate = 21;
    line.quantity = 1;
    document.setLines({line});
    document.setNumber(QStringLiteral("F2026-0001"));
    document.setStatus(DocumentStatus::issued);
    PartyInfo seller;
    seller.name = QStringLiteral("Luc Durand");
    seller.company = QStringLiteral("Garage Durand");
    seller.iban = QStringLiteral("BE68 5390 0754 7034");
    seller.bic = QStringLiteral("GKCCBEBB");
    document.setSeller(seller);
    document.setStructuredReference(QStringLiteral("+++123/4567/89002+++"));
    // Runs last, so a change can override any value set above. A default Change is empty, and
    // calling an empty std::function would throw.
    if (change)
        change(document);
    return made;
}

// Turns an edit of the seller into a Change of the document. The edit works on a copy of the
// stored PartyInfo, which is then set again. It needs a seller to be present, which invoice()
// ensures by setting one before it runs the change.
Change seller(const std::function<void(PartyInfo&)>& edit)
{
    // Captured by value, because the Change is kept in the test table and called long after the
    // edit passed in is gone.
    return [edit](BillingDocument& document) {
        PartyInfo party = *document.seller();
        edit(party);
        document.setSeller(party);
    };
}

// Returns void because the Qt check macros leave the function with a plain return. The file is
// closed when the helper ends, so the bytes are on disk before a checker process is started on
// them.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Makes a file name from a row's tag by replacing each character that is neither letter nor digit:
// "5 cents due" becomes "5-cents-due". Tags that differ in such characters alone would share a
// file.
QString caseName(const char* tag)
{
    QString name = QString::fromUtf8(tag);
    for (QChar& c : name) {
        if (!c.isLetterOrNumber())
            c = u'-';
    }
    return name;
}

// Empty parts are kept by split(), so blank lines hold their place and the amount stays at index
// 7.
QStringList linesOf(const QString& payload)
{
    return payload.split(u'\n');
}

} // namespace

// QtTest runs all the slots on one object, so the queue and the set below live across tests and
// rows.
class TestPaymentQR : public QObject {
    Q_OBJECT

    // A saved code whose decoding is still running.
    struct PendingCheck {
        QString name;
        // The UTF-8 bytes that the decoder alone has to print, with nothing added.
        QByteArray expected;
        // True when the shared checker runs: its exit code is then the verdict and its output
        // serves as the failure message.
        bool linted = false;
        // Held by pointer because a QProcess can't be moved, while PendingCheck is moved in and
        // out of the vector.
        std::unique_ptr<QProcess> process;
    };
    // Oldest first: new checks are added at the back and finishOldest() takes from the front.
    std::vector<PendingCheck> m_pending;
    // Payload bytes already saved, so that equal payloads are drawn and decoded once.
    QSet<QByteArray> m_saved;

    // Saves the payload with its image under the case's name and starts checking that the image decodes back to
    // exactly the payload, through the shared EPC checker (decoding and lint) when it is there, else through the
    // decoder alone. The checks run a few at a time and all end by the end of the test case.
    void checkSaved(const QString& name, const QString& payload)
    {
        const QByteArray bytes = payload.toUtf8();
        // Many rows give the same payload: an unchanged invoice appears in both tables, and an
        // IBAN written with dashes ends as the same text. The files then carry the name of the
        // first such case.
        if (m_saved.contains(bytes))
            return;
        m_saved.insert(bytes);
        const QDir folder(TestPaths::outputDir(QStringLiteral("epc")));
        const QString imagePath = folder.filePath(name + QStringLiteral(".png"));
        const QString textPath = folder.filePath(name + QStringLiteral(".txt"));
        const auto picture = PaymentQR::image(payload);
        QVERIFY(picture);
        QVERIFY(picture->save(imagePath, "PNG"));
        writeFile(textPath, bytes);

        PendingCheck check{name, bytes, false, std::make_unique<QProcess>()};
        const QString checker = QDir(TestPaths::sharedDir()).filePath(QStringLiteral("validators/check-epc-qr.sh"));
        // The empty test comes first because an empty folder would turn the path into one relative
        // to the working directory.
        if (!TestPaths::sharedDir().isEmpty() && QFileInfo::exists(checker)) {
            check.linted = true;
            check.process->start(checker, {imagePath, textPath});
        } else {
            const QString zbarimg = QRDecoder::program();
            // Without the shared checker the decoder is required: its absence fails the test
            // instead of skipping the check.
            QVERIFY2(!zbarimg.isEmpty(), "zbarimg is missing (package zbar-tools)");
            check.process->start(zbarimg, QRDecoder::arguments(imagePath));
        }
        m_pending.push_back(std::move(check));
        // Three checks may stay in the queue and the one just added makes four, so the oldest is
        // awaited and no more than four processes run at a time.
        if (m_pending.size() >= 4)
            finishOldest();
    }

    void finishOldest()
    {
        // Taken out of the queue before anything is checked. A failing macro returns at once, and
        // an entry left at the front would keep the loop in cleanupTestCase() from ending.
        PendingCheck check = std::move(m_pending.front());
        m_pending.erase(m_pending.begin());
        // Waits up to 120000 ms, two minutes, for this process. The name in the message tells
        // which saved code failed, since the running test may be another one.
        QVERIFY2(check.process->waitForFinished(120000), qPrintable(check.name));
        const QByteArray output = check.process->readAllStandardOutput();
        // The exit code has a meaning after a normal exit only, so a crash is tested for
        // separately.
        const bool passed = check.process->exitStatus() == QProcess::NormalExit && check.process->exitCode() == 0;
        if (check.linted) {
            QVERIFY2(passed, qPrintable(check.name + u'\n' + QString::fromUtf8(output)));
        } else {
            QVERIFY2(passed, qPrintable(check.name));
            QCOMPARE(output, check.expected);
        }
    }

private slots:
    // QtTest calls this once after the last test function, so checks still running are awaited
    // here and can still fail the run.
    void cleanupTestCase()
    {
        while (!m_pending.empty())
            finishOldest();
        // A run in which no payload reached the decoder must not count as a success.
        QVERIFY(!m_saved.isEmpty());
    }

    // Each row alters the standard invoice in one respect and gives the amount line expected,
    // 12100 cents due being the starting point.
    void conditions_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("amountLine"); // empty: no payload

        QTest::newRow("issued invoice") << Change() << QStringLiteral("EUR121.00");
        QTest::newRow("draft invoice") << Change([](BillingDocument& d) {
            d.setNumber(std::nullopt);
            d.setStatus(DocumentStatus::draft);
        }) << QString();
        // The number and the issued status stay, so the kind alone is what removes the code.
        QTest::newRow("numbered quote") << Change([](BillingDocument& d) {
            d.setKindRaw(rawText(DocumentKind::quote));
        }) << QString();
        QTest::newRow("credit note") << Change([](BillingDocument& d) { d.setKindRaw(rawText(DocumentKind::credit)); })
                                     << QString();
        QTest::newRow("unknown kind reads as invoice")
            << Change([](BillingDocument& d) { d.setKindRaw(QStringLiteral("proforma")); })
            << QStringLiteral("EUR121.00");
        // 12100 paid of 12100 leaves nothing due, hence no code.
        QTest::newRow("paid in full") << Change([](BillingDocument& d) { d.setPaidCents(12100); }) << QString();
        // The code asks for the rest, not the total: 12100 - 2100 = 10000 cents.
        QTest::newRow("partly paid") << Change([](BillingDocument& d) { d.setPaidCents(2100); })
                                     << QStringLiteral("EUR100.00");
        QTest::newRow("fully credited") << Change([](BillingDocument& d) { d.setCreditedCents(12100); }) << QString();
        // 12100 - 12095 = 5 cents, written with a leading zero and two decimals.
        QTest::newRow("5 cents due") << Change([](BillingDocument& d) { d.setPaidCents(12095); })
                                     << QStringLiteral("EUR0.05");
        QTest::newRow("no seller snapshot")
            << Change([](BillingDocument& d) { d.setSeller(std::nullopt); }) << QString();
        // 14 characters once the spaces are gone, one below the shortest length accepted; the next
        // row has 15 and, in lower case, is accepted.
        QTest::newRow("14-character IBAN")
            << seller([](PartyInfo& p) { p.iban = QStringLiteral("BE68 5390 0754 70"); }) << QString();
        QTest::newRow("15-character IBAN")
            << seller([](PartyInfo& p) { p.iban = QStringLiteral("no93 8601 1117 947"); })
            << QStringLiteral("EUR121.00");
        // The check digits are 69 instead of 68 and the rest is the fixture's IBAN, so length and
        // letters are right and the checksum alone refuses it.
        QTest::newRow("IBAN with wrong check digits")
            << seller([](PartyInfo& p) { p.iban = QStringLiteral("BE69 5390 0754 7034"); }) << QString();
        QTest::newRow("IBAN without country letters")
            << seller([](PartyInfo& p) { p.iban = QStringLiteral("6853 9007 5470 3400"); }) << QString();
        // É is a letter to Unicode, so a plain letter test would let it through.
        QTest::newRow("IBAN with a letter outside A-Z")
            << seller([](PartyInfo& p) { p.iban = QStringLiteral("BE68 5390 0754 703É"); }) << QString();
        // With no VAT the line is the amount due: 99,999,999,999 cents is 999999999.99, still
        // accepted. The next row is one cent higher and gets no code.
        QTest::newRow("largest amount") << Change([](BillingDocument& d) {
            DocumentLine line = d.lines().first();
            line.unitCents = 99'999'999'999;
            line.vatRate = 0;
            d.setLines({line});
        }) << QStringLiteral("EUR999999999.99");
        QTest::newRow("amount above the largest") << Change([](BillingDocument& d) {
            DocumentLine line = d.lines().first();
            line.unitCents = 100'000'000'000;
            line.vatRate = 0;
            d.setLines({line});
        }) << QString();
    }

    void conditions()
    {
        QFETCH(Change, change);
        QFETCH(QString, amountLine);
        const auto payload = PaymentQR::payload(*invoice(change));
        QCOMPARE(payload.has_value(), !amountLine.isEmpty());
        // Rows without a payload end here, as there is nothing to read or save.
        if (!payload)
            return;
        // Index 7 is the eighth line, the amount.
        QCOMPARE(linesOf(*payload).value(7), amountLine);
        checkSaved(caseName(QTest::currentDataTag()), *payload);
    }

    void lines_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("line"); // 1-based, as the code counts its lines
        QTest::addColumn<QString>("expected");

        QTest::newRow("iban in groups") << Change() << 7 << QStringLiteral("BE68539007547034");
        QTest::newRow("iban in lower case with dashes and dots")
            << seller([](PartyInfo& p) { p.iban = QStringLiteral("be68-5390.0754/7034"); }) << 7
            << QStringLiteral("BE68539007547034");
        QTest::newRow("bic lower case with spaces")
            << seller([](PartyInfo& p) { p.bic = QStringLiteral(" gkcc be bb "); }) << 5 << QStringLiteral("GKCCBEBB");
        QTest::newRow("bic of 11 characters") << seller([](PartyInfo& p) { p.bic = QStringLiteral("GEBABEBB 36A"); })
                                              << 5 << QStringLiteral("GEBABEBB36A");
        QTest::newRow("empty bic") << seller([](PartyInfo& p) { p.bic.clear(); }) << 5 << QString();
        // Dashes are dropped from an IBAN but not from a BIC. A BIC that doesn't fit leaves its
        // line empty, and the payload is still made.
        QTest::newRow("bic with a dash") << seller([](PartyInfo& p) { p.bic = QStringLiteral("GKCC-BEBB"); }) << 5
                                         << QString();
        // Nine characters is neither of the two lengths accepted above, 8 and 11.
        QTest::newRow("bic of 9 characters")
            << seller([](PartyInfo& p) { p.bic = QStringLiteral("GKCCBEBBX"); }) << 5 << QString();
        QTest::newRow("company as payee") << Change() << 6 << QStringLiteral("Garage Durand");
        QTest::newRow("name when the company is empty")
            << seller([](PartyInfo& p) { p.company.clear(); }) << 6 << QStringLiteral("Luc Durand");
        // The name replaces a company that is empty, not one made of spaces.
        QTest::newRow("company of spaces is kept")
            << seller([](PartyInfo& p) { p.company = QStringLiteral("  "); }) << 6 << QStringLiteral("  ");
        QTest::newRow("name of 80 characters")
            << seller([](PartyInfo& p) { p.company = QString(80, u'a'); }) << 6 << QString(70, u'a');
        // Each line feed, carriage return or tab becomes one space, hence the two spaces before
        // SPRL. A line feed left in would push the IBAN and the amount down a line.
        QTest::newRow("line feed in the name")
            << seller([](PartyInfo& p) { p.company = QStringLiteral("Garage\nDurand\r\tSPRL"); }) << 6
            << QStringLiteral("Garage Durand  SPRL");
        // The letter e followed by a combining accent comes out as the single character é.
        QTest::newRow("decomposed accents composed")
            << seller([](PartyInfo& p) { p.company = QStringLiteral("Garage Ge\u0301rard"); }) << 6
            << QStringLiteral("Garage G\u00e9rard");
        QTest::newRow("purpose empty") << Change() << 9 << QString();
        QTest::newRow("structured remittance empty with a reference") << Change() << 10 << QString();
        QTest::newRow("structured reference as stored") << Change() << 11 << QStringLiteral("+++123/4567/89002+++");
        QTest::newRow("without reference") << Change([](BillingDocument& d) { d.setStructuredReference({}); }) << 11
                                           << QStringLiteral("Facture F2026-0001");
        QTest::newRow("line feed in the number") << Change([](BillingDocument& d) {
            d.setStructuredReference({});
            d.setNumber(QStringLiteral("F2026\n0001"));
        }) << 11 << QStringLiteral("Facture F2026 0001");
    }

    void lines()
    {
        QFETCH(Change, change);
        QFETCH(int, line);
        QFETCH(QString, expected);
        const auto payload = PaymentQR::payload(*invoice(change));
        QVERIFY(payload);
        const QStringList lines = linesOf(*payload);
        // A line feed that slipped through from a field would show here as a twelfth line.
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines.value(line - 1), expected);
        checkSaved(QStringLiteral("line-") + caseName(QTest::currentDataTag()), *payload);
    }

    void wholePayload()
    {
        const auto payload = PaymentQR::payload(*invoice(seller([](PartyInfo& p) {
            p.company = QStringLiteral("Garage Liégeois & Fils");
            p.bic = QStringLiteral("gkcc bebb");
        })));
        QVERIFY(payload);
        // Compares bytes, so it also fixes the UTF-8 form of é, the two empty lines before the
        // reference and the absence of a line feed at the end.
        QCOMPARE(payload->toUtf8(),
            QByteArray("BCD\n002\n1\nSCT\nGKCCBEBB\nGarage Li\xc3\xa9geois & Fils\nBE68539007547034\nEUR121.00\n\n\n"
                       "+++123/4567/89002+++"));
        checkSaved(QStringLiteral("whole-non-ascii"), *payload);
    }

    // Names whose 70 user-perceived characters would overflow the field or the code are cut at whole characters.
    void longNames_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("expected");

        const QString combining = QStringLiteral("x\u0301"); // no composed form: two code points
        // The field holds 70 code points, and each accented x takes two, so 35 of the 70 fit.
        QTest::newRow("combining accents") << combining.repeated(70) << combining.repeated(35);
        // 258 / 4 leaves room for 64 whole emoji, 256 bytes, although 70 would fit by code points.
        const QString emoji = QStringLiteral("\U0001F600"); // four bytes in UTF-8
        // The other ten lines of the fixture take 73 bytes, which leaves 258 for the name.
        QTest::newRow("emoji") << emoji.repeated(70) << emoji.repeated(64);
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // five code points
        // Two letters and 13 families make 2 + 13 * 5 = 67 code points. A fourteenth would make
        // 72, and it is left out whole instead of being cut at a joiner.
        QTest::newRow("joined emoji stay whole")
            << QStringLiteral("ab") + family.repeated(20) << QStringLiteral("ab") + family.repeated(13);
    }

    void longNames()
    {
        QFETCH(QString, company);
        QFETCH(QString, expected);
        // Capturing by reference is enough here, as the change runs within this same statement.
        const auto payload = PaymentQR::payload(*invoice(seller([&](PartyInfo& p) { p.company = company; })));
        QVERIFY(payload);
        QCOMPARE(linesOf(*payload).value(5), expected);
        // The ceiling for the whole payload in bytes: the emoji row comes to 73 + 256 = 329.
        QVERIFY(payload->toUtf8().size() <= 331);
        checkSaved(QStringLiteral("name-") + caseName(QTest::currentDataTag()), *payload);
    }

    // Draws a text that is no payment payload, and decodes it at once instead of through the
    // queue. The same text must give an equal image, and one more character a different one.
    void imageOfLink()
    {
        const QString link = QStringLiteral("https://agenda.example.be/s/3F2A9C1E?jeton=a%C3%A9&x=1");
        const auto first = PaymentQR::image(link);
        QVERIFY(first);
        const QString path = QDir(TestPaths::outputDir(QStringLiteral("qr"))).filePath(QStringLiteral("link.png"));
        QVERIFY(first->save(path, "PNG"));
        QCOMPARE(QRDecoder::decode(path), link.toUtf8());

        const auto again = PaymentQR::image(link);
        QVERIFY(again);
        QCOMPARE(*again, *first);
        QVERIFY(*PaymentQR::image(link + QStringLiteral("2")) != *first);
    }

    // Compares three views of one code: the bare modules, the modules with their light margin, and
    // the pixels drawn from them.
    void imageFollowsModules()
    {
        const QByteArray text("Facture F2026-0001");
        const auto bare = PaymentQR::modules(text, false);
        const auto framed = PaymentQR::modules(text);
        QVERIFY(!bare.isEmpty());
        QCOMPARE(framed.size(), bare.size() + 2 * PaymentQR::quietZone);
        for (qsizetype y = 0; y < framed.size(); ++y) {
            QCOMPARE(framed[y].size(), framed.size());
            for (qsizetype x = 0; x < framed.size(); ++x) {
                const qsizetype row = y - PaymentQR::quietZone;
                const qsizetype column = x - PaymentQR::quietZone;
                // Row and column are negative in the top and left margin. The range test comes
                // first in the next expression, so bare is never indexed outside its size, and a
                // margin module has to be light.
                const bool inside = row >= 0 && column >= 0 && row < bare.size() && column < bare.size();
                QCOMPARE(framed[y][x], inside && bare[row][column]);
            }
        }
        // The finder pattern's corner is dark.
        QVERIFY(bare[0][0]);

        const auto picture = PaymentQR::image(QString::fromUtf8(text));
        QVERIFY(picture);
        QCOMPARE(picture->width(), int(framed.size()) * PaymentQR::pixelsPerModule);
        QCOMPARE(picture->height(), picture->width());
        for (qsizetype y = 0; y < framed.size(); ++y) {
            for (qsizetype x = 0; x < framed.size(); ++x) {
                // Both corners of each module's square have the module's colour.
                for (const int offset : {0, PaymentQR::pixelsPerModule - 1}) {
                    const QRgb pixel = picture->pixel(
                        int(x) * PaymentQR::pixelsPerModule + offset, int(y) * PaymentQR::pixelsPerModule + offset);
                    // Dark modules must be pure black and light ones pure white, with no grey from
                    // scaling or smoothing.
                    QCOMPARE(qGray(pixel), framed[y][x] ? 0 : 255);
                }
            }
        }
    }

    void noCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        // 3000 lower-case letters need 3000 bytes, and the largest QR code holds 2953.
        QTest::newRow("too long for any QR code") << QString(3000, u'a');
    }

    void noCode()
    {
        QFETCH(QString, text);
        // Failure shows as an empty matrix from modules() and as no image from image(), so a
        // caller has to test before using either.
        QVERIFY(PaymentQR::modules(text.toUtf8()).isEmpty());
        QVERIFY(!PaymentQR::image(text));
    }
};

// Drawing and saving the images needs no GUI application, so QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestPaymentQR)
#include "tst_PaymentQR.moc"
