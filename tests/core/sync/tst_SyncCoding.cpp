/*
 * Pins down the text that sync records are written as, because a record's hash is taken over those
 * exact bytes and its parent's uuid. The golden rows fill a record, turn it into a payload, encode
 * it and compare bytes and hash with literals. The refusal rows go the other way: JSON with one
 * defect must decode to nothing. The remaining tests chain both directions through apply, and look
 * at what a missing key does to a value already held. Tests share nothing but the fixed moment and
 * the small helpers.
 */
#include "sync/SyncCoding.h"
#include "sync/SyncPayloads.h"

#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"

#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <limits>

using namespace SyncPayloads;

namespace {

// 14:03:07.812 UTC on 5 March 2025, given in Brussels time: the writer keeps UTC and drops the milliseconds.
QDateTime moment()
{
    // Without a zone argument QDateTime takes 15:03:07.812 as local time, so the expected
    // 14:03:07Z depends on the process running one hour ahead of UTC, as Brussels is in early
    // March.
    return QDateTime(QDate(2025, 3, 5), QTime(15, 3, 7, 812));
}

std::optional<QString> none()
{
    return std::nullopt;
}

struct Golden {
    QByteArray bytes;
    std::optional<QString> parent;
};

// A payload that cannot be encoded becomes a text that is not JSON, so a comparison fails readably
// instead of reading an empty optional. Tests that expect a refusal call SyncCoding::encode
// themselves, since this helper hides it.
template <class P> QByteArray encoded(const P& payload)
{
    return SyncCoding::encode(payload).value_or(QByteArray("<cannot be written>"));
}

QJsonObject object(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestSyncCoding : public QObject {
    Q_OBJECT

private slots:
    void goldenBytes_data();
    void goldenBytes();
    void samePayloadSameHash();
    void readerRefuses_data();
    void readerRefuses();
    void recordsRoundTrip();
    void reminderCountAndQuoteFooter();
};

void TestSyncCoding::goldenBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("hash"); // sha256sum of printf '%s|%s' parent bytes

    {
        Client client;
        client.setFirstName(QStringLiteral("Émile"));
        client.setLastName(QStringLiteral("Dupont/Durand"));
        // Six characters become nine on the wire, as the quote, the backslash and the newline each
        // take an escape. The slash in the last name is escaped too, while the É of the first name
        // stays plain UTF-8.
        client.setNotes(QStringLiteral("a\"b\\c\n"));
        client.setCountry(QString());
        client.setCreatedAt(moment());
        QTest::newRow("client: escapes, é, milliseconds dropped")
            << encoded(payload(client))
            << QByteArray(R"({"city":"","company":"","country":"","createdAt":"2025-03-05T14:03:07Z","email":"",)"
                          R"("firstName":"Émile","lastName":"Dupont\/Durand","notes":"a\"b\\c\n","phone":"",)"
                          R"("postalCode":"","street":"","vatNumber":""})")
            << QString() << QStringLiteral("8e23fedafef645064d25348d0f5bd6537269fbc8281ad807cc773006ec47281d");
    }
    {
        Vehicle vehicle;
        vehicle.setBrand(QStringLiteral("Audi"));
        vehicle.setModel(QStringLiteral("A3"));
        // The year is set and the mileage is not, so of these two only year appears in the bytes.
        // An empty fuel or gearbox is a text like another and is still written, as an empty
        // string.
        vehicle.setYear(2019);
        vehicle.setFuel(QString());
        vehicle.setGearbox(QString());
        vehicle.setCreatedAt(moment());
        QTest::newRow("vehicle: absent optionals left out")
            << encoded(payload(vehicle))
            << QByteArray(R"({"brand":"Audi","createdAt":"2025-03-05T14:03:07Z","ecu":"","engine":"","fuel":"",)"
                          R"("gearbox":"","model":"A3","notes":"","plate":"","tcu":"","vin":"","year":2019})")
            << QStringLiteral("C1")
            << QStringLiteral("88cae4c91a7067cd34e677c28d95b6bb0d7caca802d9ad4f6dd770d1b51db35c");
    }
    {
        Job job;
        job.setDate(moment());
        job.setService(QStringLiteral("Stage 1"));
        job.setStage(QStringLiteral("—"));
        job.setStatus(QStringLiteral("Planifié"));
        job.setPrice(0.0);
        job.setReadMethod(QString());
        job.setTool(QString());
        QTest::newRow("job: a price of 0 is written")
            << encoded(payload(job))
            << QByteArray(R"({"date":"2025-03-05T14:03:07Z","notes":"","paid":false,"price":0,"readMethod":"",)"
                          R"("service":"Stage 1","stage":"—","status":"Planifié","tool":""})")
            << QStringLiteral("V1")
            << QStringLiteral("dd77f49ea95787819969043d8a8bb414297461ddcfc02951af421cfb3862e872");
    }
    {
        auto vehicle = std::make_shared<Vehicle>();
        auto job = std::make_shared<Job>();
        // 5368709120 is 5 x 1024 x 1024 x 1024, past the 4294967295 a 32-bit count can hold, and
        // must come out in plain digits without an exponent. The x/y given here does not appear in
        // the bytes.
        auto file = std::make_shared<TuneFile>(FileKind::original, QStringLiteral("a/b.bin"), QStringLiteral("x/y"),
            qint64(5368709120), QString(64, u'0'));
        file->setAddedAt(moment());
        // With both owners set, the payload names the vehicle as parentKind. Only the kind is in
        // the JSON; the parent's uuid enters through the hash, where the row uses V1 instead of a
        // real uuid.
        file->setJob(job);
        file->setVehicle(vehicle);
        QTest::newRow("file: 5 GB size, vehicle before job")
            << encoded(payload(*file))
            << QByteArray(R"({"addedAt":"2025-03-05T14:03:07Z","kind":"original","note":"",)"
                          R"("originalName":"a\/b.bin","parentKind":"vehicle","sha256":")"
                   + QByteArray(64, '0') + R"(","size":5368709120})")
            << QStringLiteral("V1")
            << QStringLiteral("3c4c5dbec3b0b280111e1ecc3a3423b617fc9ebb2367f7e9baddbf4785556bb2");
    }
    {
        BillingDocument document(DocumentKind::invoice);
        document.setStatusRaw(QStringLiteral("issued"));
        document.setVatModeRaw(QStringLiteral("standard"));
        document.setNumber(QStringLiteral("F-1"));
        document.setCreatedAt(moment());
        document.setPaymentTermsDays(15);
        document.setReminderCount(2);
        DocumentLine line;
        // QUuid keeps the value and not its spelling, so the lower case given here is lost and the
        // writer puts the id in capitals without braces.
        line.id = QUuid(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
        line.description = QStringLiteral("Reprog");
        line.quantity = 1.5;
        line.unitCents = 10000;
        line.vatRate = 21;
        line.discountPercent = 0;
        document.setLines({line});
        // Only the name is filled in, yet a party that is present is written with all its fields,
        // Belgique being the country it starts with. The buyer is not set, so its key is left out
        // altogether.
        PartyInfo seller;
        seller.name = QStringLiteral("Garage A/B");
        document.setSeller(seller);
        QTest::newRow("document: nested keys sorted")
            << encoded(payload(document))
            << QByteArray(
                   R"({"createdAt":"2025-03-05T14:03:07Z","creditedCents":0,"internalNote":"","kind":"invoice",)"
                   R"("lines":[{"description":"Reprog","discountPercent":0,)"
                   R"("id":"0F8FAD5B-D9CB-469F-A165-70867728950E","quantity":1.5,"unitCents":10000,"vatRate":21}],)"
                   R"("notes":"","number":"F-1","paidCents":0,"paymentTermsDays":15,"reminderCount":2,)"
                   R"("seller":{"bic":"","city":"","company":"","country":"Belgique","email":"","iban":"",)"
                   R"("name":"Garage A\/B","phone":"","postalCode":"","street":"","vatNumber":"","website":""},)"
                   R"("status":"issued","vatMode":"standard","vehicleLabel":""})")
            << QString() << QStringLiteral("ed1abe70b5bd8fa8f9151a601bed4d58cbd0cc4f620bc3360b9b165e3a934b2a");
    }
    {
        Expense expense;
        expense.setDate(moment());
        expense.setCreatedAt(moment());
        expense.setSupplier(QStringLiteral("X"));
        expense.setDetails(QStringLiteral("d"));
        expense.setCategoryRaw(QStringLiteral("goods"));
        expense.setNetCents(1000);
        expense.setVatRate(21);
        // The amounts are set one by one: 21 percent of 1000 cents is 210. The receipt fields,
        // left alone, are still written, as two empty texts and a size of 0.
        expense.setVatCents(210);
        expense.setDeductiblePercent(50);
        expense.setPaid(true);
        QTest::newRow("expense: details under description, no receipt")
            << encoded(payload(expense))
            << QByteArray(R"({"category":"goods","createdAt":"2025-03-05T14:03:07Z","date":"2025-03-05T14:03:07Z",)"
                          R"("deductiblePercent":50,"description":"d","isCredit":false,"netCents":1000,"paid":true,)"
                          R"("receiptName":"","receiptSha256":"","receiptSize":0,"reference":"","supplier":"X",)"
                          R"("supplierVat":"","vatCents":210,"vatRate":21})")
            << QString() << QStringLiteral("750d49dfddcd8fd325cba99f7eddb1b2c57232dcb9eba4915cae70363ed16ac6");
    }
}

void TestSyncCoding::goldenBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QFETCH(QString, parent);
    QFETCH(QString, hash);
    QCOMPARE(bytes, expected);
    const std::optional<QString> parentUuid = parent.isEmpty() ? none() : std::optional<QString>(parent);
    QCOMPARE(SyncCoding::hash(parentUuid, bytes), hash);
    // No parent and an empty parent give the same hash; another parent another one.
    if (parent.isEmpty())
        QCOMPARE(SyncCoding::hash(QString(), bytes), hash);
    // The parent is hashed in front of the bytes, so a record moved to another owner gets a new
    // hash even when its own fields have not changed: C1|{...} against other|{...}.
    QVERIFY(SyncCoding::hash(QStringLiteral("other"), bytes) != hash);
}

void TestSyncCoding::samePayloadSameHash()
{
    Job job;
    job.setDate(moment());
    job.setPrice(21.1);
    const QByteArray first = encoded(payload(job));
    // 812 + 150 gives 962 ms, still within second 07; from 188 ms on it would tip into 08 and the
    // bytes would differ.
    job.setDate(moment().addMSecs(150)); // the same second
    QCOMPARE(encoded(payload(job)), first);
    QVERIFY(first.contains(R"("price":21.1)"));

    // JSON has no notation for NaN or infinity, so encode gives nothing at all. The infinite rate
    // below sits inside a line of the document, which shows that one bad nested number stops the
    // whole payload.
    job.setPrice(std::numeric_limits<double>::quiet_NaN());
    QVERIFY(!SyncCoding::encode(payload(job)));
    BillingDocument document(DocumentKind::invoice);
    DocumentLine line;
    line.vatRate = std::numeric_limits<double>::infinity();
    document.setLines({line});
    QVERIFY(!SyncCoding::encode(payload(document)));
}

void TestSyncCoding::readerRefuses_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QByteArray>("json");

    const QByteArray client = R"({"city":"","company":"","country":"","createdAt":"2025-03-05T14:03:07Z","email":"",)"
                              R"("firstName":"","lastName":"","notes":"","phone":"","postalCode":"","street":"",)"
                              R"("vatNumber":""})";
    const QByteArray file = R"({"addedAt":"2025-03-05T14:03:07Z","kind":"original","note":"","originalName":"a",)"
                            R"("parentKind":"job","sha256":")"
        + QByteArray(64, 'a') + R"(","size":3})";
    // The JSON is taken by value, so the fixture stays whole for the next row. replace does
    // nothing when it does not find the text; the row would then hold a valid record, decode and
    // fail its test.
    const auto with
        = [](QByteArray json, const QByteArray& from, const QByteArray& to) { return json.replace(from, to); };
    QTest::newRow("client: notes missing") << QByteArray("client") << with(client, R"("notes":"",)", "");
    QTest::newRow("client: notes null") << QByteArray("client") << with(client, R"("notes":"")", R"("notes":null)");
    QTest::newRow("client: notes a number") << QByteArray("client") << with(client, R"("notes":"")", R"("notes":3)");
    QTest::newRow("client: date without zone")
        << QByteArray("client") << with(client, "2025-03-05T14:03:07Z", "2025-03-05T14:03:07");
    QTest::newRow("client: date not a date") << QByteArray("client") << with(client, "2025-03-05T14:03:07Z", "hier");
    // The reader wants 64 lower-case characters: one short, capitals and none at all are three
    // separate rows.
    QTest::newRow("file: digest of 63 characters")
        << QByteArray("file") << with(file, QByteArray(64, 'a'), QByteArray(63, 'a'));
    QTest::newRow("file: digest in capitals")
        << QByteArray("file") << with(file, QByteArray(64, 'a'), QByteArray(64, 'A'));
    QTest::newRow("file: empty digest") << QByteArray("file") << with(file, QByteArray(64, 'a'), "");
    QTest::newRow("file: size -1") << QByteArray("file") << with(file, R"("size":3)", R"("size":-1)");
    // Cutting 3.5 down to 3 would hide a wrong size, and 1e30 is beyond the roughly 9.2e18 of a
    // signed 64-bit integer, so both are refused instead of converted.
    QTest::newRow("file: size with a fraction") << QByteArray("file") << with(file, R"("size":3)", R"("size":3.5)");
    QTest::newRow("file: size past 64 bits") << QByteArray("file") << with(file, R"("size":3)", R"("size":1e30)");
    QTest::newRow("job: price as text")
        << QByteArray("job")
        << QByteArray(R"({"date":"2025-03-05T14:03:07Z","notes":"","paid":false,"price":"12","readMethod":"",)"
                      R"("service":"","stage":"","status":"","tool":""})");
    QTest::newRow("document: lines missing")
        << QByteArray("document")
        << QByteArray(R"({"createdAt":"2025-03-05T14:03:07Z","creditedCents":0,"internalNote":"","kind":"quote",)"
                      R"("notes":"","paidCents":0,"paymentTermsDays":15,"status":"draft","vatMode":"standard",)"
                      R"("vehicleLabel":""})");
    QTest::newRow("expense: receipt digest of 63 characters")
        << QByteArray("expense")
        << QByteArray(R"({"category":"goods","createdAt":"2025-03-05T14:03:07Z","date":"2025-03-05T14:03:07Z",)"
                      R"("deductiblePercent":50,"description":"d","isCredit":false,"netCents":1000,"paid":true,)"
                      R"("receiptName":"r.pdf","receiptSha256":")"
               + QByteArray(63, 'b')
               + R"(","receiptSize":0,"reference":"","supplier":"X","supplierVat":"","vatCents":210,"vatRate":21})");
    QTest::newRow("not an object") << QByteArray("client") << QByteArray("[1]");

    // The unchanged fixtures are read: the rows above fail for their one change only.
    QVERIFY(SyncCoding::decode<ClientPayload>(object(client)));
    QVERIFY(SyncCoding::decode<TuneFilePayload>(object(file)));
}

void TestSyncCoding::readerRefuses()
{
    QFETCH(QByteArray, kind);
    QFETCH(QByteArray, json);
    // Going through object() would turn [1] into an empty object and test missing keys instead, so
    // an array is handed over as an array.
    const QJsonValue value = QJsonDocument::fromJson(json).isArray() ? QJsonValue(QJsonDocument::fromJson(json).array())
                                                                     : QJsonValue(object(json));
    // Starts as true so that a row whose kind matches no branch fails instead of passing without
    // having decoded anything.
    bool decoded = true;
    if (kind == "client")
        decoded = SyncCoding::decode<ClientPayload>(value).has_value();
    else if (kind == "file")
        decoded = SyncCoding::decode<TuneFilePayload>(value).has_value();
    else if (kind == "job")
        decoded = SyncCoding::decode<JobPayload>(value).has_value();
    else if (kind == "document")
        decoded = SyncCoding::decode<DocumentPayload>(value).has_value();
    else if (kind == "expense")
        decoded = SyncCoding::decode<ExpensePayload>(value).has_value();
    QVERIFY(!decoded);
}

// Applying what a record produced changes nothing of it, and a pulled payload lands field by field.
void TestSyncCoding::recordsRoundTrip()
{
    Vehicle vehicle;
    vehicle.setBrand(QStringLiteral("BMW"));
    vehicle.setMileage(120000);
    vehicle.setCreatedAt(moment());
    const QByteArray before = encoded(payload(vehicle));
    SyncPayloads::apply(vehicle, payload(vehicle));
    QCOMPARE(encoded(payload(vehicle)), before);
    // No text lies between the record and the payload here, so the 812 ms are still there. After
    // the trip through bytes below, createdAt is back at the whole second.
    QCOMPARE(vehicle.createdAt(), moment());

    // Read back from the wire: the year was absent and stays absent; the mileage is cleared when the key is missing.
    auto pulled = SyncCoding::decode<VehiclePayload>(object(before));
    QVERIFY(pulled);
    QCOMPARE(pulled->mileage, std::optional<qint64>(120000));
    QVERIFY(!pulled->year);
    QJsonObject withoutMileage = object(before);
    withoutMileage.remove(QStringLiteral("mileage"));
    // A key the payload does not know is ignored, so a record carrying extra keys can still be
    // read.
    withoutMileage.insert(QStringLiteral("extra"), 1);
    pulled = SyncCoding::decode<VehiclePayload>(withoutMileage);
    QVERIFY(pulled);
    // Apply copies absence as well as values: the record held 120000 and ends with no mileage.
    SyncPayloads::apply(vehicle, *pulled);
    QVERIFY(!vehicle.mileage());
    QCOMPARE(vehicle.createdAt(), moment().addMSecs(-812));

    // Nested parties and lines come back whole.
    BillingDocument document(DocumentKind::invoice);
    DocumentLine line;
    line.description = QStringLiteral("Reprogrammation");
    line.quantity = 2.5;
    document.setLines({line, DocumentLine()});
    PartyInfo buyer;
    buyer.name = QStringLiteral("Émile / Durand");
    document.setBuyer(buyer);
    document.setCreatedAt(moment());
    const auto documentBack = SyncCoding::decode<DocumentPayload>(object(encoded(payload(document))));
    QVERIFY(documentBack);
    QCOMPARE(documentBack->lines, document.lines());
    QCOMPARE(documentBack->buyer, document.buyer());
    QVERIFY(!documentBack->seller);

    Expense expense;
    auto expensePayload = payload(expense);
    expensePayload.description = QStringLiteral("Pièces");
    SyncPayloads::apply(expense, expensePayload);
    QCOMPARE(expense.details(), QStringLiteral("Pièces"));
}

// Two missing keys are read in opposite ways. A missing reminderCount means 0 and overwrites,
// while a missing quoteFooter means nothing was said and leaves the text as it is.
void TestSyncCoding::reminderCountAndQuoteFooter()
{
    BillingDocument document(DocumentKind::quote);
    QVERIFY(!encoded(payload(document)).contains("reminderCount"));
    QVERIFY(!encoded(payload(document)).contains("number"));
    document.setReminderCount(3);
    // A fresh quote has no reminders and, as checked above, its payload leaves the key out.
    // Applying it over 3 must therefore give 0, or a count set back to zero would not reach
    // another machine.
    auto draft = payload(BillingDocument(DocumentKind::quote));
    SyncPayloads::apply(document, draft);
    QCOMPARE(document.reminderCount(), 0);

    BillingSettings settings;
    settings.setQuoteFooter(QStringLiteral("Merci"));
    // Counters belong to this machine: they are not written into the profile, and applying a
    // profile leaves the 7 alone.
    settings.setLocalCounters({{QStringLiteral("invoice|2025"), 7}});
    auto profile = payload(settings);
    QVERIFY(encoded(profile).contains(R"("quoteFooter":"Merci")"));
    QVERIFY(!encoded(profile).contains("invoice|2025"));
    // Absent, so Merci stays, while the footer sent in the same profile is still applied.
    profile.quoteFooter.reset();
    profile.footer = QStringLiteral("Pied");
    SyncPayloads::apply(settings, profile);
    QCOMPARE(settings.quoteFooter(), QStringLiteral("Merci"));
    QCOMPARE(settings.footer(), QStringLiteral("Pied"));
    QCOMPARE(settings.localCounters().value(QStringLiteral("invoice|2025")), 7);
    // Present but empty is different from absent: this one clears the quote footer.
    profile.quoteFooter = QString();
    SyncPayloads::apply(settings, profile);
    QCOMPARE(settings.quoteFooter(), QString());
}

QTEST_GUILESS_MAIN(TestSyncCoding)
#include "tst_SyncCoding.moc"
