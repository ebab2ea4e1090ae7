/*
 * Decodes server JSON into the account records and checks what is accepted, what is refused and
 * what the records derive from their values. The fromJson functions return an optional that is
 * empty when the object is refused, so the tables pair an input with whether it decodes. The
 * profile tests start from one complete object and change a single key, which ties a refusal to
 * that key. The invoice tests separate two outcomes: a value of the wrong type refuses the whole
 * reading, while a number outside its range is only dropped and listed as uncertain.
 */
#include "account/AccountMessage.h"
#include "account/ClientRequest.h"
#include "account/IntakeInfo.h"
#include "account/InvoiceReading.h"
#include "account/LinkInfo.h"
#include "account/ProUser.h"
#include "account/Registration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

namespace {

// Text that does not parse, or is not an object, gives an empty object instead of an error. A typo
// in a literal therefore shows up as a failed decode, and in a test that expects a refusal it
// would go unnoticed.
QJsonObject parse(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// The complete profile the other cases are cut from. It carries the unknown key "extra", so
// decoding it also shows that keys the record does not know are tolerated.
const QByteArray fullUser = R"({"id":1042,"email":"atelier@example.be","firstName":"Émile","lastName":"Durand",
    "company":"Garage Durand","vatNumber":"BE0123456749","phone":"+32 470 12 34 56","city":"Namur",
    "country":"Belgique","roles":["owner","admin"],
    "branding":{"accentColor":"ff0000","background":"nuit","logoSha256":"ab12"},"extra":true})";

// Returns a changed copy of the full profile. Undefined removes the key, while Null keeps the key
// with an explicit null, so that both forms of a missing value can be tested.
QJsonObject userWith(const char* key, const QJsonValue& value)
{
    QJsonObject user = parse(fullUser);
    if (value.isUndefined())
        user.remove(QLatin1StringView(key));
    else
        user.insert(QLatin1StringView(key), value);
    return user;
}

// Dereferences the result without a check, so it may only be given client and vehicle objects that
// decode. Tests that expect a refusal call fromJson themselves.
ClientRequest request(const QJsonObject& client, const QJsonObject& vehicle = {})
{
    return *ClientRequest::fromJson(
        QJsonObject{{"id", 1}, {"createdAt", "2026-03-01T10:00:00Z"}, {"client", client}, {"vehicle", vehicle}});
}

} // namespace

class TestServerRecords : public QObject {
    Q_OBJECT

private slots:
    void profileDecodesEveryField()
    {
        const auto user = ProUser::fromJson(parse(fullUser));
        QVERIFY(user);
        QCOMPARE(user->id, 1042);
        QCOMPARE(user->firstName, QStringLiteral("Émile"));
        QCOMPARE(user->vatNumber, QStringLiteral("BE0123456749"));
        QCOMPARE(user->city, QStringLiteral("Namur"));
        QCOMPARE(user->roles, QStringList({"owner", "admin"}));
        QCOMPARE(
            user->branding, (BrandingInfo{QStringLiteral("ff0000"), QStringLiteral("nuit"), QStringLiteral("ab12")}));
        // Round trip: encoding the profile and decoding it again must give an equal record, so a
        // member forgotten in toJson shows up here.
        QCOMPARE(ProUser::fromJson(user->toJson()), user);
    }

    void profileCodingRules_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("all four optional absent") << userWith("vatNumber", QJsonValue::Undefined) << true;
        QTest::newRow("vat number null") << userWith("vatNumber", QJsonValue::Null) << true;
        QTest::newRow("branding null") << userWith("branding", QJsonValue::Null) << true;
        QTest::newRow("empty roles") << userWith("roles", QJsonArray()) << true;
        // This is 2^53 + 1, the first whole number a double cannot hold exactly. The row asks only
        // that it decodes, not which value results.
        QTest::newRow("big id") << userWith("id", 9007199254740993LL) << true;
        QTest::newRow("no roles") << userWith("roles", QJsonValue::Undefined) << false;
        QTest::newRow("id as text") << userWith("id", "1042") << false;
        QTest::newRow("id with a fraction") << userWith("id", 10.5) << false;
        QTest::newRow("email null") << userWith("email", QJsonValue::Null) << false;
        // One element of the wrong type refuses the whole profile; the list is not shortened to
        // its valid entries.
        QTest::newRow("role not a text") << userWith("roles", QJsonArray{"owner", 3}) << false;
        QTest::newRow("phone as number") << userWith("phone", 470) << false;
        // Being optional covers only an absent or null branding. One that is present with a wrong
        // type, at the top or inside it, fails the whole profile.
        QTest::newRow("branding value of wrong type") << userWith("branding", QJsonObject{{"accentColor", 5}}) << false;
        QTest::newRow("branding not an object") << userWith("branding", "nuit") << false;
    }

    void profileCodingRules()
    {
        QFETCH(QJsonObject, json);
        QFETCH(bool, decodes);
        QCOMPARE(ProUser::fromJson(json).has_value(), decodes);
    }

    void absentValuesAreLeftOutWhenEncoded()
    {
        QJsonObject json = parse(fullUser);
        for (const char* key : {"vatNumber", "phone", "city", "branding"})
            json.remove(QLatin1StringView(key));
        const auto user = ProUser::fromJson(json);
        QVERIFY(user);
        QVERIFY(!user->vatNumber && !user->phone && !user->city && !user->branding);
        // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever order
        // toJson inserts them in. A value written as null would still appear as a key, so the
        // exact list proves that absent values are omitted.
        QStringList keys = user->toJson().keys();
        QCOMPARE(keys, QStringList({"company", "country", "email", "firstName", "id", "lastName", "roles"}));
        QCOMPARE(user->toJson().value("id"), QJsonValue(1042));

        // The same rule holds one level down: with two of the three branding values unset, a
        // single key is written.
        const BrandingInfo onlyMood{std::nullopt, QStringLiteral("foret"), std::nullopt};
        QCOMPARE(onlyMood.toJson(), QJsonObject({{"background", "foret"}}));
    }

    void profileEqualityIsMemberWise()
    {
        const ProUser a = *ProUser::fromJson(parse(fullUser));
        ProUser b = a;
        QCOMPARE(a, b);
        // Changes a value nested inside the branding of the copy, so equality must look into the
        // branding and not just at whether there is one.
        b.branding->logoSha256.reset();
        QVERIFY(a != b);
        b = a;
        // The same two roles in another order make a different profile, as the lists are compared
        // in sequence.
        b.roles = QStringList({"admin", "owner"});
        QVERIFY(a != b);
    }

    void initials_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("initials");
        QTest::newRow("accented") << "émile"
                                  << "durand"
                                  << "ÉD";
        QTest::newRow("no first name") << ""
                                       << "Durand"
                                       << "D";
        QTest::newRow("no names") << ""
                                  << ""
                                  << "";
        // Upper-casing "ß" gives "SS", so one name can contribute two letters: "ßeb" and "ōta"
        // become "SS" + "Ō". Upper-casing a single character on its own would leave the "ß" as it
        // is.
        QTest::newRow("full case mapping") << "ßeb"
                                           << "ōta"
                                           << "SSŌ";
        // The first letter is two code points, "e" followed by a combining acute accent. Both must
        // be kept, so taking only the first QChar would lose the accent.
        QTest::newRow("combining mark") << QString::fromUtf8("e\u0301lise") << "" << QString::fromUtf8("E\u0301");
    }

    void initials()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, initials);
        ProUser user;
        user.firstName = first;
        user.lastName = last;
        QCOMPARE(user.initials(), initials);
    }

    void registrationWritesEveryText()
    {
        // The form is filled by position, so reordering the members of Registration would silently
        // move these texts to other keys.
        const Registration form{"Anne", "Lebrun", "Lebrun Tuning", "", "", "", "anne@example.be", "motdepasse"};
        const QJsonObject json = form.toJson();
        QCOMPARE(json.size(), 8);
        // Empty texts must be sent as "" here, unlike in the profile, where absent values are left
        // out. A missing key would read as Undefined and not equal "".
        QCOMPARE(json.value("phone"), QJsonValue(""));
        QCOMPARE(json.value("city"), QJsonValue(""));
        QCOMPARE(json.value("vatNumber"), QJsonValue(""));
        QCOMPARE(json.value("password"), QJsonValue("motdepasse"));
    }

    void accountMessage()
    {
        const auto withoutLink = AccountMessage::fromJson(parse(R"({"message":"Vérifiez vos e-mails."})"));
        QVERIFY(withoutLink);
        QVERIFY(!withoutLink->devLink);
        QCOMPARE(
            AccountMessage::fromJson(parse(R"({"message":"m","devLink":"lien"})"))->devLink, QStringLiteral("lien"));
        // The message is required even when a link is present; the link alone is not enough.
        QVERIFY(!AccountMessage::fromJson(parse(R"({"devLink":"lien"})")));
    }

    void requestNameAndInitials_data()
    {
        QTest::addColumn<QJsonObject>("client");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("both names") << QJsonObject{{"firstName", "Anne"}, {"lastName", "Lebrun"}} << "Anne Lebrun"
                                    << "AL";
        // Initials come from the first two words of the displayed name, so "Garage du Lac" gives
        // "GD" and the third word is ignored.
        QTest::newRow("company only") << QJsonObject{{"company", "Garage du Lac"}} << "Garage du Lac"
                                      << "GD";
        // Both names trim to nothing and there is no company, so the placeholder name is used. Its
        // own first two words then supply the initials "CS".
        QTest::newRow("names of spaces") << QJsonObject{{"firstName", "  "}, {"lastName", "\t"}} << "Client sans nom"
                                         << "CS";
        // Unlike the first and last name, the company is taken untrimmed: three spaces count as a
        // name and the placeholder is not used. With no word in it, the initials are empty.
        QTest::newRow("company of spaces") << QJsonObject{{"company", "   "}} << "   "
                                           << "";
        QTest::newRow("last name only") << QJsonObject{{"lastName", " lebrun "}} << "lebrun"
                                        << "L";
        // The double space inside the first name is kept in the name but yields no empty word for
        // the initials. The first two words are "jean" and "marc", giving "JM", and "Dupont" no
        // longer counts.
        QTest::newRow("three words") << QJsonObject{{"firstName", "jean  marc"}, {"lastName", "Dupont"}}
                                     << "jean  marc Dupont"
                                     << "JM";
    }

    void requestNameAndInitials()
    {
        QFETCH(QJsonObject, client);
        QFETCH(QString, name);
        QFETCH(QString, initials);
        const ClientRequest form = request(client);
        QCOMPARE(form.name(), name);
        QCOMPARE(form.initials(), initials);
    }

    void requestVehicle()
    {
        QVERIFY(request({}, QJsonObject{{"plate", "1-ABC-123"}}).hasVehicle());
        // A brand of one space is enough, since the text is tested for being empty without
        // trimming it.
        QVERIFY(request({}, QJsonObject{{"brand", " "}}).hasVehicle());
        // Empty texts count as absent, and a vin does not make a vehicle by itself.
        QVERIFY(!request({}, QJsonObject{{"brand", ""}, {"model", ""}, {"vin", "WVW"}}).hasVehicle());
        QVERIFY(!request({}).hasVehicle());
    }

    void appointmentDate_data()
    {
        QTest::addColumn<QJsonValue>("appointment");
        QTest::addColumn<QDateTime>("utc"); // invalid: none
        // The appointment text carries no time zone. The expected moments put it two hours ahead
        // of UTC in July (09:15 becomes 07:15) and one hour in January (18:00 becomes 17:00), so a
        // fixed offset would fail one of the two rows.
        QTest::newRow("summer time") << QJsonValue(QJsonObject{{"date", "2026-07-01 09:15"}})
                                     << QDateTime(QDate(2026, 7, 1), QTime(7, 15), QTimeZone::utc());
        QTest::newRow("winter time") << QJsonValue(QJsonObject{{"date", "2026-01-15 18:00"}})
                                     << QDateTime(QDate(2026, 1, 15), QTime(17, 0), QTimeZone::utc());
        QTest::newRow("date without time") << QJsonValue(QJsonObject{{"date", "2026-07-01"}}) << QDateTime();
        // A day that does not exist gives no moment; it must not roll over into March.
        QTest::newRow("no such day") << QJsonValue(QJsonObject{{"date", "2026-02-30 10:00"}}) << QDateTime();
        QTest::newRow("no date") << QJsonValue(QJsonObject{{"service", "Stage 1"}}) << QDateTime();
        QTest::newRow("no appointment") << QJsonValue(QJsonValue::Undefined) << QDateTime();
    }

    void appointmentDate()
    {
        QFETCH(QJsonValue, appointment);
        QFETCH(QDateTime, utc);
        QJsonObject json{
            {"id", 7}, {"createdAt", "2026-03-01T10:00:00Z"}, {"client", QJsonObject()}, {"vehicle", QJsonObject()}};
        // Undefined stands for a request without the appointment key, so nothing is inserted.
        if (!appointment.isUndefined())
            json.insert("appointment", appointment);
        const auto form = ClientRequest::fromJson(json);
        // The request must decode in every row, even with an unusable date. Only appointmentDate
        // comes back empty then, so one bad date does not hide the request.
        QVERIFY(form);
        const auto moment = form->appointmentDate();
        QCOMPARE(moment.has_value(), utc.isValid());
        if (moment)
            QCOMPARE(moment->toUTC(), utc);
    }

    void intakeAndLinkRecords()
    {
        // The null appointment must be read like an absent one, and the missing reminders must be
        // tolerated.
        const auto info = IntakeInfo::fromJson(parse(R"({"url":"lien","requests":[{"id":3,"createdAt":"c",
            "client":{"firstName":"Anne"},"vehicle":{},"appointment":null}]})"));
        QVERIFY(info);
        QVERIFY(!info->reminders);
        QCOMPARE(info->requests.size(), 1);
        QVERIFY(!info->requests.first().appointment);
        // The list of requests is required, one incomplete request refuses the whole answer, and
        // optional reminders must still have the right type when present.
        QVERIFY(!IntakeInfo::fromJson(parse(R"({"url":"lien"})")));
        QVERIFY(!IntakeInfo::fromJson(parse(R"({"url":"lien","requests":[{"id":3}]})")));
        QVERIFY(!IntakeInfo::fromJson(parse(R"({"url":"lien","requests":[],"reminders":"oui"})")));
        // A client answer that is not a text fails the request, and with it the list.
        QVERIFY(!IntakeInfo::fromJson(parse(R"({"url":"lien","requests":[{"id":3,"createdAt":"c",
            "client":{"age":40},"vehicle":{}}]})")));

        // The unknown key "other" is ignored and the page may be missing, but a link without its
        // url is refused.
        const auto link = LinkInfo::fromJson(parse(R"({"url":"lien","state":"invoiced","other":1})"));
        QVERIFY(link);
        QCOMPARE(link->state, QStringLiteral("invoiced"));
        QVERIFY(!link->page);
        QVERIFY(!LinkInfo::fromJson(parse(R"({"state":"accepted"})")));
    }

    void invoiceReading_data()
    {
        QTest::addColumn<QJsonObject>("fieldsChanges");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("all amounts absent") << QJsonObject() << true;
        QTest::newRow("integral rate") << QJsonObject{{"vatRate", 6}} << true;
        QTest::newRow("amount null") << QJsonObject{{"netCents", QJsonValue::Null}} << true;
        // A text where a number belongs refuses the reading. Compare the range tests below, where
        // a number that cannot be used costs only that one value.
        QTest::newRow("amount as text") << QJsonObject{{"grossCents", "100"}} << false;
        QTest::newRow("credit flag as text") << QJsonObject{{"isCredit", "false"}} << false;
    }

    void invoiceReading()
    {
        QFETCH(QJsonObject, fieldsChanges);
        QFETCH(bool, decodes);
        // The base object decodes and has no amounts or rate, so the row's own change decides the
        // result. Inserting replaces a key already there, as with isCredit.
        QJsonObject fields = parse(R"({"supplier":"Pièces SA","supplierVat":"","reference":"F1","date":"2026-03-02",
            "description":"Filtres","category":"goods","isCredit":false})");
        for (auto it = fieldsChanges.begin(); it != fieldsChanges.end(); ++it)
            fields.insert(it.key(), it.value());
        const QJsonObject json{{"source", "pdf"}, {"fields", fields}, {"warnings", QJsonArray{"Date incertaine"}},
            {"uncertain", QJsonArray()}};
        const auto reading = InvoiceReading::fromJson(json);
        QCOMPARE(reading.has_value(), decodes);
        // The rate 6 arrives as a whole number and must still be read as the fraction type.
        if (reading && fieldsChanges.contains("vatRate"))
            QCOMPARE(reading->fields.vatRate, 6.0);
        if (reading && !fieldsChanges.contains("vatRate"))
            QVERIFY(!reading->fields.netCents && !reading->fields.vatRate);
    }

    void invoiceReadingRequiresItsTexts()
    {
        // Only the description is missing. Empty texts are valid, as the rate test below decodes
        // with them, so the refusal comes from the absent key.
        const QJsonObject fields = parse(R"({"supplier":"","supplierVat":"","reference":"","date":"",
            "category":"goods","isCredit":false})");
        QVERIFY(!InvoiceReading::fromJson(QJsonObject{
            {"source", "pdf"}, {"fields", fields}, {"warnings", QJsonArray()}, {"uncertain", QJsonArray()}}));
    }

    // A bad amount is dropped and named uncertain; the rest of the reading stays.
    void amountOutsideItsRangeIsUncertain_data()
    {
        // The amounts are raw JSON text, so that the numbers reach the decoder through the JSON
        // parser exactly as written.
        QTest::addColumn<QString>("amounts");
        QTest::addColumn<QStringList>("uncertain");
        QTest::newRow("fraction of a cent")
            << R"("netCents":12.5,"grossCents":1210)" << QStringList{"date", "netCents"};
        QTest::newRow("1e300") << R"("netCents":1000,"vatCents":1e300)" << QStringList{"date", "vatCents"};
        // One more than the largest qint64, so it must be caught before any conversion to a 64-bit
        // integer.
        QTest::newRow("2^63") << R"("netCents":1000,"grossCents":9223372036854775808)"
                              << QStringList{"date", "grossCents"};
        // The field is on the given list before decoding, so the expected list shows that its name
        // is not added a second time.
        QTest::newRow("named uncertain already")
            << R"("netCents":1000,"vatCents":-0.5)" << QStringList{"date", "vatCents"};
        // The magnitude is 2^53 and still accepted, with its sign, so the limit itself belongs to
        // the range.
        QTest::newRow("largest whole amount")
            << R"("netCents":1000,"grossCents":-9007199254740992)" << QStringList{"date"};
    }

    void amountOutsideItsRangeIsUncertain()
    {
        QFETCH(QString, amounts);
        QFETCH(QStringList, uncertain);
        const QJsonObject fields = parse((R"({"supplier":"Pièces SA","supplierVat":"","reference":"F1","date":"",)"
                                          R"("description":"","category":"goods","isCredit":false,"vatRate":21,)"
            + amounts + "}")
                                             .toUtf8());
        // Comparing with a QByteArray compares the characters; two plain char pointers would
        // compare addresses. This row alone starts with vatCents already listed.
        const QJsonArray given = QTest::currentDataTag() == QByteArray("named uncertain already")
            ? QJsonArray{"date", "vatCents"}
            : QJsonArray{"date"};
        const auto reading = InvoiceReading::fromJson(
            QJsonObject{{"source", "pdf"}, {"fields", fields}, {"warnings", QJsonArray()}, {"uncertain", given}});
        QVERIFY(reading);
        // Names the server gave come first and newly dropped fields are appended, so the order
        // matters here.
        QCOMPARE(reading->uncertain, uncertain);
        QCOMPARE(reading->fields.supplier, QStringLiteral("Pièces SA"));
        QCOMPARE(reading->fields.vatRate, 21.0);
        // Every row supplies netCents, so it is missing only when it was dropped. The other two
        // may simply not have been sent, in which case they must be empty without being named
        // uncertain.
        QCOMPARE(reading->fields.netCents.has_value(), !uncertain.contains("netCents"));
        QCOMPARE(reading->fields.vatCents.has_value(), amounts.contains("vatCents") && !uncertain.contains("vatCents"));
        QCOMPARE(reading->fields.grossCents.has_value(),
            amounts.contains("grossCents") && !uncertain.contains("grossCents"));
    }

    // A rate of 150 is treated like a bad amount: it is dropped and named after the "date" already
    // listed, while the amount beside it stays.
    void rateOutsideItsRangeIsUncertain()
    {
        QJsonObject fields = parse(R"({"supplier":"","supplierVat":"","reference":"","date":"","description":"",
            "category":"goods","isCredit":false,"netCents":1000,"vatRate":150})");
        const auto reading = InvoiceReading::fromJson(QJsonObject{
            {"source", "pdf"}, {"fields", fields}, {"warnings", QJsonArray()}, {"uncertain", QJsonArray{"date"}}});
        QVERIFY(reading);
        QVERIFY(!reading->fields.vatRate);
        QCOMPARE(reading->fields.netCents, 1000);
        QCOMPARE(reading->uncertain, QStringList({"date", "vatRate"}));
    }
};

QTEST_GUILESS_MAIN(TestServerRecords)
#include "tst_ServerRecords.moc"
