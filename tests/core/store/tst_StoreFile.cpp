/*
 * Exercises the on-disk store behind ModelContext with real files in temporary folders: creation,
 * saving, reopening, failing writes and refusal of files it cannot use. Fields turns a record into
 * comparable values, fillStore builds the sample data, and contentOf with sameContent compares two
 * snapshots taken before and after a save or a reopen. FaultyDisk is state shared by the whole
 * process, so a test arms it just before the step under test and disarms it afterwards. Refusal
 * tests also compare folderContent before and after, to prove that a failed open changed nothing.
 */
#include "FaultyDisk.h"
#include "TestStore.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Expense.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/PendingDeletion.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <limits>

namespace {

// Every stored field of a record, each in a form that compares exactly: texts as they are, dates as instants with
// their time zone kind, absent optionals as invalid variants.
class Fields {
public:
    // The overloads return the object itself, which is what lets fieldsOf chain its calls. A null
    // text and an empty one compare equal once inside a QVariant, so this snapshot cannot tell
    // them apart; identitiesComeBackAsStored tests that difference on its own.
    Fields& operator()(const char* name, const QString& value) { return add(name, QVariant(value)); }
    Fields& operator()(const char* name, qint64 value) { return add(name, QVariant(value)); }
    // A NaN is not equal to itself, so a record holding one would differ from its own copy. That
    // is why fillStore contains no NaN and numbersThatSqliteCannotHoldComeBack checks it
    // separately.
    Fields& operator()(const char* name, double value) { return add(name, QVariant(value)); }
    Fields& operator()(const char* name, bool value) { return add(name, QVariant(value)); }
    Fields& operator()(const char* name, const QDateTime& value)
    {
        // QDateTime equality looks at the instant alone, so a UTC date that came back as local
        // time would pass. Writing the time spec next to the milliseconds makes that change show
        // up as a difference.
        return add(name, QStringLiteral("%1 %2").arg(value.toMSecsSinceEpoch()).arg(int(value.timeSpec())));
    }
    Fields& operator()(const char* name, const PartyInfo& value)
    {
        // Comparing the JSON text covers whatever toJson writes, but a member that toJson leaves
        // out is not compared here.
        return add(name, QJsonDocument(value.toJson()).toJson());
    }
    Fields& operator()(const char* name, const QList<DocumentLine>& value)
    {
        return add(name, QJsonDocument(DocumentLine::toJsonArray(value)).toJson());
    }
    Fields& operator()(const char* name, const QMap<QString, qint64>& value)
    {
        // Rebuilt as a QVariantMap so that the variant holds a type whose equality compares keys
        // and values, whatever order they were inserted in.
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(it.key(), it.value());
        return add(name, map);
    }
    // A present value goes through the overload for its own type, so an optional 0 becomes a valid
    // variant while an absent one becomes an invalid variant. The name is added in both cases,
    // which keeps the field count the same for two records of one type.
    template <class V> Fields& operator()(const char* name, const std::optional<V>& value)
    {
        if (value)
            return (*this)(name, *value);
        return add(name, QVariant());
    }

    // Compares by position and stops at the first difference, which it describes in the out
    // parameter; on success that text is left untouched. The name comes from the first side alone,
    // so both sides must have been built by the same case of fieldsOf.
    static bool same(const Fields& a, const Fields& b, QString& difference)
    {
        // The counts differ when the two records are of different types: a client gives 14 fields
        // and a vehicle 18. The check also keeps the loop below within the second list.
        if (a.m_values.size() != b.m_values.size()) {
            difference = QStringLiteral("field count");
            return false;
        }
        for (qsizetype i = 0; i < a.m_values.size(); ++i) {
            const auto& [name, value] = a.m_values.at(i);
            const QVariant& other = b.m_values.at(i).second;
            // QVariant converts between types when it compares, so the number 0 and the text "0"
            // could pass as equal. Validity and type are therefore compared before the value.
            const bool equal = value.isValid() == other.isValid() && value.typeId() == other.typeId() && value == other;
            if (!equal) {
                // The call with three texts replaces the markers in one pass, so a stored value
                // that itself contains something like %2 is shown as it is.
                difference = QStringLiteral("%1: %2 became %3").arg(name, value.toString(), other.toString());
                return false;
            }
        }
        return true;
    }

private:
    Fields& add(const char* name, QVariant value)
    {
        m_values.append({QString::fromLatin1(name), std::move(value)});
        return *this;
    }

    // Kept in the order of the calls, since same() pairs the fields by index.
    QList<std::pair<QString, QVariant>> m_values;
};

// Takes a snapshot of one record, chosen by its run-time type. A field added to a model class must
// be added here too, or its loss in the store would go unnoticed. Links are recorded as the uuid
// of the linked record, or an empty text without one, because pointers differ from one context to
// the next.
Fields fieldsOf(const Record& record)
{
    Fields f;
    switch (record.type()) {
    case RecordType::client: {
        // The static casts rely on type() naming the real class of the record; a mismatch would be
        // undefined behaviour rather than a failed test.
        const auto& c = static_cast<const Client&>(record);
        return f("firstName", c.firstName())("lastName", c.lastName())("company", c.company())(
            "vatNumber", c.vatNumber())("email", c.email())("phone", c.phone())("street", c.street())(
            "postalCode", c.postalCode())("city", c.city())("country", c.country())("notes", c.notes())(
            "createdAt", c.createdAt())("uuid", c.uuid())("syncedHash", c.syncedHash());
    }
    case RecordType::vehicle: {
        const auto& v = static_cast<const Vehicle&>(record);
        return f("brand", v.brand())("model", v.model())("engine", v.engine())("year", v.year())("vin", v.vin())(
            "plate", v.plate())("fuel", v.fuel())("gearbox", v.gearbox())("ecu", v.ecu())("tcu", v.tcu())(
            "mileage", v.mileage())("stockHP", v.stockHP())("stockNm", v.stockNm())("notes", v.notes())(
            "createdAt", v.createdAt())("uuid", v.uuid())("syncedHash", v.syncedHash())(
            "client", v.client() ? v.client()->uuid() : QString());
    }
    case RecordType::job: {
        const auto& j = static_cast<const Job&>(record);
        return f("date", j.date())("service", j.service())("stage", j.stage())("status", j.status())("tool", j.tool())(
            "readMethod", j.readMethod())("mileage", j.mileage())("price", j.price())("paid", j.paid())(
            "tunedHP", j.tunedHP())("tunedNm", j.tunedNm())("notes", j.notes())("uuid", j.uuid())(
            "syncedHash", j.syncedHash())("vehicle", j.vehicle() ? j.vehicle()->uuid() : QString());
    }
    case RecordType::tuneFile: {
        const auto& t = static_cast<const TuneFile&>(record);
        // The raw texts are read rather than the enum values, so a kind that was stored with an
        // unusual spelling must come back letter for letter.
        return f("kindRaw", t.kindRaw())("originalName", t.originalName())("storedPath", t.storedPath())(
            "size", t.size())("sha256", t.sha256())("addedAt", t.addedAt())("note", t.note())("uuid", t.uuid())(
            "syncedHash", t.syncedHash())("uploadedSha", t.uploadedSha())("job", t.job() ? t.job()->uuid() : QString())(
            "vehicle", t.vehicle() ? t.vehicle()->uuid() : QString());
    }
    case RecordType::pendingDeletion: {
        const auto& p = static_cast<const PendingDeletion&>(record);
        return f("kind", p.kind())("uuid", p.uuid())("createdAt", p.createdAt());
    }
    case RecordType::billingDocument: {
        const auto& d = static_cast<const BillingDocument&>(record);
        return f("uuid", d.uuid())("syncedHash", d.syncedHash())("kindRaw", d.kindRaw())("statusRaw", d.statusRaw())(
            "number", d.number())("counter", d.counter())("period", d.period())("createdAt", d.createdAt())("issueDate",
            d.issueDate())("dueDate", d.dueDate())("validUntil", d.validUntil())("serviceDate", d.serviceDate())(
            "lines", d.lines())("vatModeRaw", d.vatModeRaw())("paymentTermsDays", d.paymentTermsDays())("notes",
            d.notes())("internalNote", d.internalNote())("paidCents", d.paidCents())("paidDate", d.paidDate())("sentAt",
            d.sentAt())("creditedCents", d.creditedCents())("reminderCount", d.reminderCount())("lastReminderAt",
            d.lastReminderAt())("buyer", d.buyer())("seller", d.seller())("vehicleLabel", d.vehicleLabel())(
            "structuredReference", d.structuredReference())("relatedUUID", d.relatedUUID())("relatedNumber",
            d.relatedNumber())("relatedDate", d.relatedDate())("client", d.client() ? d.client()->uuid() : QString());
    }
    case RecordType::billingSettings: {
        const auto& s = static_cast<const BillingSettings&>(record);
        return f("uuid", s.uuid())("syncedHash", s.syncedHash())("seller", s.seller())("vatModeRaw", s.vatModeRaw())(
            "defaultVatRate", s.defaultVatRate())("paymentTermsDays", s.paymentTermsDays())(
            "quoteValidityDays", s.quoteValidityDays())("quotePattern", s.quotePattern())(
            "invoicePattern", s.invoicePattern())("creditPattern", s.creditPattern())("quoteStart", s.quoteStart())(
            "invoiceStart", s.invoiceStart())("creditStart", s.creditStart())("footer", s.footer())(
            "quoteFooter", s.quoteFooter())("localCounters", s.localCounters());
    }
    case RecordType::expense: {
        const auto& e = static_cast<const Expense&>(record);
        return f("uuid", e.uuid())("syncedHash", e.syncedHash())("date", e.date())("supplier", e.supplier())(
            "supplierVat", e.supplierVat())("reference", e.reference())("details", e.details())(
            "categoryRaw", e.categoryRaw())("isCredit", e.isCredit())("netCents", e.netCents())("vatRate", e.vatRate())(
            "vatCents", e.vatCents())("deductiblePercent", e.deductiblePercent())("paid", e.paid())(
            "paidDate", e.paidDate())("receiptName", e.receiptName())("receiptSha256", e.receiptSha256())(
            "receiptSize", e.receiptSize())("uploadedSha", e.uploadedSha())("createdAt", e.createdAt());
    }
    }
    // Reached when no case matches: the snapshot is then empty, and two records of such a type
    // would compare as equal.
    return f;
}

// Texts that a careless store would change: combining accents, non-breaking and narrow spaces, typographic
// quotes, line breaks of both kinds, a tab, an emoji, a NUL, SQL and JSON syntax.
QString tricky(const QString& base)
{
    // Normalising would merge the e and its combining accent, and trimming would remove the spaces
    // at the end. The text goes on after the NUL, so a store that treats it as a C string would
    // lose "end " and be caught.
    return base + QStringLiteral(" e\u0301 \u00a0\u202f«’» \r\n\tfin 🚗 \"'; DROP TABLE Client; -- {\"a\":1} ")
        + QChar(u'\0') + QStringLiteral("end ");
}

// A local time 13 ms before 02:00 on the night when Central European clocks go forward, moved by
// whole days. A mistake in time zone handling shifts it by an hour, and a store that keeps whole
// seconds loses the 987 ms. Negative values give earlier dates, as moment(-400) does.
QDateTime moment(int days)
{
    return QDateTime(QDate(2026, 3, 29), QTime(1, 59, 59, 987)).addDays(days);
}

PartyInfo fullParty(const QString& seed)
{
    PartyInfo party;
    party.name = tricky(seed + QStringLiteral("name"));
    party.company = seed + QStringLiteral(" SPRL");
    party.street = QStringLiteral("Rue de l’Église 12");
    party.postalCode = QStringLiteral("4000");
    party.city = QStringLiteral("Liège");
    // One text is left null among filled ones, so the party travels through JSON with a missing
    // value in the middle.
    party.country = QString();
    party.vatNumber = QStringLiteral("BE0123456749");
    party.email = QStringLiteral("a@b.be");
    party.phone = QStringLiteral("+32 4 123 45 67");
    party.iban = QStringLiteral("BE68539007547034");
    party.bic = QStringLiteral("GKCCBEBB");
    party.website = QStringLiteral("https://exemple.be");
    return party;
}

// One record of each type with every optional present (zeros and empty texts included), and one with the
// defaults, linked the way the screens link them.
QList<std::shared_ptr<Record>> fillStore(ModelContext& context)
{
    // The list is what the final loop inserts, so a record must be added here to be sure of
    // reaching the context. Callers that save and compare do it through contentOf and need not
    // keep the returned list.
    QList<std::shared_ptr<Record>> records;

    auto client = std::make_shared<Client>();
    client->setFirstName(tricky(QStringLiteral("Élise")));
    client->setLastName(QStringLiteral("Dupont"));
    client->setCompany(QStringLiteral("  Garage Dupont  "));
    client->setVatNumber(QStringLiteral("BE0999999999"));
    client->setEmail(QStringLiteral("elise@example.be"));
    client->setPhone(QStringLiteral("0470 12 34 56"));
    client->setStreet(QStringLiteral("Chaussée de Louvain 1"));
    client->setPostalCode(QStringLiteral("1000"));
    client->setCity(QStringLiteral("Bruxelles"));
    client->setCountry(QString());
    client->setNotes(tricky(QStringLiteral("notes")));
    // The one date here converted to UTC. The other dates set in this function stay in local time,
    // so both kinds of time spec go through the store.
    client->setCreatedAt(moment(0).toUTC());
    client->setSyncedHash(QString(64, u'f'));
    // The client is inserted before anything is linked to it, and the loop at the end inserts it a
    // second time. The store must accept that repeated insert without making a second row.
    context.insert(client);
    // The second client keeps its defaults, which covers absent values next to filled ones. It
    // also provides a second Client row, which the row id tests further down need.
    records << client << std::make_shared<Client>();

    auto vehicle = std::make_shared<Vehicle>();
    vehicle->setBrand(QStringLiteral("Škoda"));
    vehicle->setModel(QStringLiteral("Octavia RS"));
    vehicle->setEngine(QStringLiteral("2.0 TDI 184 ch"));
    // Zero is a present value and must not come back as an absent year; the zeros in tunedNm and
    // counter below serve the same purpose.
    vehicle->setYear(0);
    vehicle->setVin(QStringLiteral("TMBJJ7NE1F0000001"));
    vehicle->setPlate(QStringLiteral("1-ABC-234"));
    vehicle->setFuel(QStringLiteral("Essence"));
    vehicle->setGearbox(QStringLiteral("DSG"));
    vehicle->setEcu(QStringLiteral("EDC17C64"));
    vehicle->setTcu(QStringLiteral("DQ250"));
    // The largest 64-bit integer, 9223372036854775807. A double has 53 bits of precision, so any
    // path that passes through one would round it to 9223372036854775808.
    vehicle->setMileage(std::numeric_limits<qint64>::max());
    vehicle->setStockHP(184);
    vehicle->setStockNm(-380);
    // A text made of a single line break, which trimming would turn into an empty one.
    vehicle->setNotes(QStringLiteral("\n"));
    vehicle->setCreatedAt(moment(1));
    client->appendVehicle(vehicle);
    records << vehicle << std::make_shared<Vehicle>();

    auto job = std::make_shared<Job>();
    job->setDate(moment(2));
    job->setStage(QStringLiteral("—"));
    job->setStatus(QStringLiteral("Terminé"));
    job->setTool(QStringLiteral("KESS3"));
    job->setReadMethod(QStringLiteral("Boot"));
    job->setMileage(123456);
    // The sum is 0.30000000000000004 and not 0.3, so a price written with fewer than 17
    // significant digits would come back as a different double.
    job->setPrice(0.1 + 0.2);
    job->setPaid(true);
    job->setTunedHP(230);
    job->setTunedNm(0);
    job->setNotes(tricky(QStringLiteral("job")));
    vehicle->appendJob(job);
    records << job << std::make_shared<Job>();

    auto file = std::make_shared<TuneFile>(FileKind::modified, QStringLiteral("stage1 (v2).bin"),
        QStringLiteral("ABC/stage1 (v2).bin"), 2097152, QString(64, u'0'));
    file->setNote(tricky(QStringLiteral("note")));
    file->setAddedAt(moment(3));
    file->setUploadedSha(QString(64, u'1'));
    job->appendFile(file);
    // The file gets a link to the vehicle besides the one to its job, so both link columns of the
    // row are filled.
    file->setVehicle(vehicle);
    auto bare = std::make_shared<TuneFile>(FileKind::other, QString(), QString(), 0, QString());
    // The constructor set a kind from the enum and this replaces its raw text. The capital letter
    // must survive, since the snapshot compares the text and not the enum value.
    bare->setKindRaw(QStringLiteral("Original"));
    records << file << bare;

    // The uuid here is free text and the second record has null for both texts: what a pending
    // deletion carries must be kept as it is, without being checked for form.
    records << std::make_shared<PendingDeletion>(QStringLiteral("file"), QStringLiteral("not even a uuid"))
            << std::make_shared<PendingDeletion>(QString(), QString());

    auto document = std::make_shared<BillingDocument>(DocumentKind::credit);
    document->setStatus(DocumentStatus::paid);
    document->setNumber(QStringLiteral("NC2026-0001"));
    document->setCounter(0);
    document->setPeriod(QString());
    document->setIssueDate(moment(4));
    document->setDueDate(moment(5));
    document->setValidUntil(moment(6));
    document->setServiceDate(moment(-400));
    DocumentLine line;
    line.description = tricky(QStringLiteral("ligne"));
    // One third has no finite binary form, so the lines array must be written with enough digits
    // to give back the same double.
    line.quantity = 1.0 / 3.0;
    line.unitCents = -4999;
    line.vatRate = 5.5;
    line.discountPercent = 12.5;
    DocumentLine second;
    // Values at the far ends of their types, 1e300 and the smallest 64-bit integer. The list is
    // stored as one value, so a line that failed to convert would show as a change of the whole
    // field.
    second.quantity = 1e300;
    second.unitCents = std::numeric_limits<qint64>::min();
    // The third line has nothing but defaults and must still count as a line.
    document->setLines({line, second, DocumentLine()});
    document->setVatModeRaw(QStringLiteral("reverseCharge"));
    document->setPaymentTermsDays(-1);
    document->setNotes(QStringLiteral("Merci"));
    document->setInternalNote(QString());
    document->setPaidCents(12345);
    document->setPaidDate(moment(7));
    document->setSentAt(moment(8));
    document->setCreditedCents(-1);
    document->setReminderCount(3);
    document->setLastReminderAt(moment(9));
    document->setBuyer(fullParty(QStringLiteral("buyer")));
    // An empty party is present, unlike the absent one on the default document, and the two must
    // stay distinct.
    document->setSeller(PartyInfo());
    document->setVehicleLabel(QStringLiteral("Škoda Octavia RS · 1-ABC-234"));
    document->setStructuredReference(QStringLiteral("+++260/0000/00197+++"));
    document->setRelatedUUID(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    document->setRelatedNumber(QStringLiteral("F2026-0007"));
    document->setRelatedDate(moment(10));
    document->setClient(client);
    records << document << std::make_shared<BillingDocument>(DocumentKind::quote);

    auto settings = std::make_shared<BillingSettings>();
    settings->setSeller(fullParty(QStringLiteral("seller")));
    settings->setVatModeRaw(QStringLiteral("franchise"));
    settings->setDefaultVatRate(5.5);
    settings->setPaymentTermsDays(0);
    settings->setQuoteValidityDays(45);
    settings->setQuotePattern(QStringLiteral("DEV-{N}"));
    settings->setInvoicePattern(QStringLiteral("{AA}{MM}-{N:6}"));
    settings->setCreditPattern(QString());
    settings->setQuoteStart(100);
    settings->setInvoiceStart(0);
    settings->setCreditStart(-5);
    settings->setFooter(tricky(QStringLiteral("pied")));
    settings->setQuoteFooter(QString());
    // Covers a normal count, a zero that must not be dropped, and an entry with a null key and a
    // negative value.
    settings->setLocalCounters(
        {{QStringLiteral("invoice|2026"), 41}, {QStringLiteral("quote|2026-03"), 0}, {QString(), -1}});
    records << settings << std::make_shared<BillingSettings>();

    auto expense = std::make_shared<Expense>();
    expense->setDate(moment(11));
    expense->setSupplier(QStringLiteral("Würth"));
    expense->setSupplierVat(QStringLiteral("BE0401234567"));
    expense->setReference(QStringLiteral("FA/2026/12"));
    expense->setDetails(tricky(QStringLiteral("détails")));
    expense->setCategoryRaw(QStringLiteral("investment"));
    expense->setIsCredit(true);
    expense->setNetCents(-100000);
    expense->setVatRate(0);
    expense->setVatCents(21000);
    expense->setDeductiblePercent(50.5);
    expense->setPaid(false);
    expense->setPaidDate(moment(12));
    expense->setReceiptName(QStringLiteral("facture würth.pdf"));
    expense->setReceiptSha256(QString(64, u'e'));
    expense->setReceiptSize(std::numeric_limits<qint64>::max());
    expense->setUploadedSha(QString(64, u'e'));
    expense->setCreatedAt(moment(13));
    records << expense << std::make_shared<Expense>();

    // Links between the records exist before this loop runs, so a record may already have reached
    // the context through the one it was appended to.
    for (const auto& record : records)
        context.insert(record);
    return records;
}

// fetch needs the class at compile time, hence one call for each record class in everyRecord
// instead of a loop over types.
template <class T> void appendAllOf(ModelContext& context, QList<std::shared_ptr<Record>>& into)
{
    for (const auto& record : context.fetch<T>())
        into.append(record);
}

// The order of these calls is part of the comparison: two snapshots match by index, so both must
// list the types in the same order. A new record type needs a line here to be covered.
QList<std::shared_ptr<Record>> everyRecord(ModelContext& context)
{
    QList<std::shared_ptr<Record>> records;
    appendAllOf<Client>(context, records);
    appendAllOf<Vehicle>(context, records);
    appendAllOf<Job>(context, records);
    appendAllOf<TuneFile>(context, records);
    appendAllOf<PendingDeletion>(context, records);
    appendAllOf<BillingDocument>(context, records);
    appendAllOf<BillingSettings>(context, records);
    appendAllOf<Expense>(context, records);
    return records;
}

// The whole content of a store, record by record in store order.
QList<Fields> contentOf(ModelContext& context)
{
    QList<Fields> content;
    for (const auto& record : everyRecord(context))
        content.append(fieldsOf(*record));
    return content;
}

// Since records are paired by position, a store that returns the same rows in another order is
// reported as different too. The out parameter then names the index of the first record that
// differs and the field within it.
bool sameContent(const QList<Fields>& a, const QList<Fields>& b, QString& difference)
{
    if (a.size() != b.size()) {
        difference = QStringLiteral("%1 records became %2").arg(a.size()).arg(b.size());
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!Fields::same(a.at(i), b.at(i), difference)) {
            // The field description from Fields::same is read as an argument before the result
            // replaces it, giving for example "record 3, year: 0 became".
            difference = QStringLiteral("record %1, %2").arg(i).arg(difference);
            return false;
        }
    }
    return true;
}

// Maps each file name to its bytes, so comparing two results shows changed contents as well as
// files added or removed, such as a journal left beside the store. Folders are not entered: they
// appear with a fixed marker, and so does a file that cannot be read.
QMap<QString, QByteArray> folderContent(const QString& folder)
{
    QMap<QString, QByteArray> content;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QFile file(entry.filePath());
        content.insert(
            entry.fileName(), entry.isDir() || !file.open(QIODevice::ReadOnly) ? QByteArray("<dir>") : file.readAll());
    }
    return content;
}

// A store with a little of everything, closed.
void makeStore(const QString& folder)
{
    // The context closes when the function ends, so its callers find a store with no connection
    // open on it and can alter the file directly.
    auto context = TestStore::open(folder);
    fillStore(*context);
    QVERIFY(context->save());
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot with a _data companion
// runs once for each row. Each test uses its own temporary folder, so none depends on what another
// left behind.
class TestStoreFile : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, so that the stores they open go through the disk that can be
    // made to fail.
    void initTestCase() { FaultyDisk::install(); }
    // Runs after each test function and each data row, also when a check failed and returned
    // early. Without it a disk left armed would make the following tests fail for no reason of
    // their own.
    void cleanup() { FaultyDisk::disarm(); }

    void aNewStoreRecordsItsSchema()
    {
        QTemporaryDir dir;
        auto context = TestStore::open(dir.path());
        QVERIFY(context);
        const QString path = dir.filePath(QStringLiteral("Mervalon.store"));
        QCOMPARE(context->filePath(), path);
        context->insert(std::make_shared<Client>());
        QVERIFY(context->save());
        // Both side files belong to SQLite's write-ahead log and exist while a connection is open.
        // That makes their absence after the close, checked at the end, meaningful.
        QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
        QVERIFY(QFile::exists(path + QStringLiteral("-shm")));
        QCOMPARE(TestStore::sqlite(path, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
        QCOMPARE(TestStore::sqlite(path, QStringLiteral("PRAGMA user_version")), QStringLiteral("10000"));
        // Rows of sqlite_schema come back in order of creation, so this fixes the order of the
        // tables as well as their names. Memory is the ninth table and has no counterpart among
        // the eight record types compared in this document.
        QCOMPARE(TestStore::sqlite(
                     path, QStringLiteral("SELECT group_concat(name, ' ') FROM sqlite_schema WHERE type = 'table'")),
            QStringLiteral(
                "Client Vehicle Job TuneFile PendingDeletion BillingDocument BillingSettings Expense Memory"));
        // A UNIQUE constraint would also appear here, because SQLite creates an index for it. Two
        // rows may therefore share a uuid as far as the database is concerned.
        QCOMPARE(TestStore::sqlite(path, QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'index'")),
            QStringLiteral("0"));
        // Closing the last connection makes SQLite fold the log into the main file and delete both
        // side files.
        context.reset();
        // Closed, the store is one file again.
        QCOMPARE(folderContent(dir.path()).keys(), QStringList{QStringLiteral("Mervalon.store")});
    }

    void aCheckpointLeavesEverythingInTheStoreFile()
    {
        QTemporaryDir dir;
        QTemporaryDir copy;
        const QString path = dir.filePath(QStringLiteral("Mervalon.store"));
        auto context = TestStore::open(dir.path());
        auto client = std::make_shared<Client>();
        client->setLastName(QStringLiteral("Dans la copie"));
        context->insert(client);
        QVERIFY(context->saveAndCheckpoint());
        QVERIFY(!context->hasChanges());
        // A size of zero means that the log was truncated, not just copied into the main file. The
        // store is still open here, so this cannot come from closing it.
        QCOMPARE(QFileInfo(path + QStringLiteral("-wal")).size(), 0);

        // The store file alone, copied while the store is open, holds the client.
        QVERIFY(QFile::copy(path, copy.filePath(QStringLiteral("Mervalon.store"))));
        // The log is not copied along, so a change that had stayed in it would be absent from this
        // second store.
        auto copied = TestStore::open(copy.path());
        QVERIFY(copied);
        QCOMPARE(copied->fetch<Client>().first()->lastName(), QStringLiteral("Dans la copie"));
    }

    void storedColumnsFollowTheSchema_data()
    {
        // The row names are used as table names by the test, so they must match the schema
        // exactly. The column lists are ordered, and each leaves out the id that the test puts in
        // front.
        QTest::addColumn<QString>("columns");
        QTest::newRow("Client") << "firstName lastName company vatNumber email phone street postalCode city country "
                                   "notes createdAt uuid syncedHash";
        QTest::newRow("Vehicle") << "brand model engine year vin plate fuel gearbox ecu tcu mileage stockHP stockNm "
                                    "notes createdAt uuid syncedHash client";
        QTest::newRow("Job") << "date service stage status tool readMethod mileage price paid tunedHP tunedNm notes "
                                "uuid syncedHash vehicle";
        QTest::newRow("TuneFile") << "kindRaw originalName storedPath size sha256 addedAt note uuid syncedHash "
                                     "uploadedSha job vehicle";
        QTest::newRow("PendingDeletion") << "kind uuid createdAt";
        QTest::newRow("BillingDocument")
            << "uuid syncedHash kindRaw statusRaw number counter period createdAt issueDate dueDate validUntil "
               "serviceDate lines vatModeRaw paymentTermsDays notes internalNote paidCents paidDate sentAt "
               "creditedCents reminderCount lastReminderAt buyer seller vehicleLabel structuredReference relatedUUID "
               "relatedNumber relatedDate client";
        QTest::newRow("BillingSettings") << "uuid syncedHash seller vatModeRaw defaultVatRate paymentTermsDays "
                                            "quoteValidityDays quotePattern invoicePattern creditPattern quoteStart "
                                            "invoiceStart creditStart footer quoteFooter localCounters";
        QTest::newRow("Expense") << "uuid syncedHash date supplier supplierVat reference details categoryRaw isCredit "
                                    "netCents vatRate vatCents deductiblePercent paid paidDate receiptName "
                                    "receiptSha256 receiptSize uploadedSha createdAt";
    }

    void storedColumnsFollowTheSchema()
    {
        QFETCH(QString, columns);
        QTemporaryDir dir;
        // The returned context is a temporary: the store is created and closed again within this
        // one statement, before the query below reads it.
        TestStore::open(dir.path());
        const QString statement = QStringLiteral("SELECT group_concat(name, ' ') FROM pragma_table_info('%1')")
                                      .arg(QTest::currentDataTag());
        QCOMPARE(TestStore::sqlite(dir.filePath(QStringLiteral("Mervalon.store")), statement),
            QStringLiteral("id ") + columns);
    }

    void identitiesComeBackAsStored_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::newRow("canonical") << QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
        QTest::newRow("lower case") << QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        QTest::newRow("braces") << QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}");
        // The last digit is replaced by a carriage return, so the text still has 36 characters. A
        // check based on length alone would take it for a uuid and might store it in a form that
        // cannot give the character back.
        QTest::newRow("trailing line break") << QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950\r");
        QTest::newRow("other text") << tricky(QStringLiteral("Ça"));
        // Empty and null are two rows because they must be stored differently: an empty text in
        // the first case, SQL NULL in the second.
        QTest::newRow("empty") << QStringLiteral("");
        QTest::newRow("null") << QString();
    }
    void identitiesComeBackAsStored()
    {
        QFETCH(QString, uuid);
        QTemporaryDir dir;
        {
            auto context = TestStore::open(dir.path());
            auto client = std::make_shared<Client>();
            client->setUuid(uuid);
            context->insert(client);
            // A second record type receives the same identity, which shows that the rule is not
            // special to clients and that two types may share a uuid.
            auto file = std::make_shared<TuneFile>(FileKind::original, QStringLiteral("lecture.bin"),
                QStringLiteral("dossier/lecture.bin"), 3, QString(64, u'a'));
            file->setUuid(uuid);
            context->insert(file);
            QVERIFY(context->save());
        }
        const QString path = dir.filePath(QStringLiteral("Mervalon.store"));
        // What the column must hold, as hex of the UTF-8 bytes: a uuid starting with 0F8F gives
        // 30463846, and the lower case 0f8f gives 30663866. Hex keeps line breaks and NULs
        // visible, and the word NULL cannot be confused with the empty result of an empty text.
        const QString written
            = uuid.isNull() ? QStringLiteral("NULL") : QString::fromLatin1(uuid.toUtf8().toHex().toUpper());
        QCOMPARE(TestStore::sqlite(path, QStringLiteral("SELECT iif(uuid IS NULL, 'NULL', hex(uuid)) FROM Client")),
            written);
        auto reopened = TestStore::open(dir.path());
        QVERIFY(reopened);
        for (const auto& record :
            {reopened->records(RecordType::client).front(), reopened->records(RecordType::tuneFile).front()}) {
            QCOMPARE(record->uuid(), uuid);
            // Needed on top of the comparison above, because QString treats null and empty as
            // equal.
            QCOMPARE(record->uuid().isNull(), uuid.isNull());
        }
    }

    void everyFieldSurvivesSaveCloseAndReopen()
    {
        QTemporaryDir dir;
        QList<Fields> before;
        {
            auto context = TestStore::open(dir.path());
            fillStore(*context);
            QVERIFY(context->save());
            // Taken from the live records after the save, so it includes whatever values they hold
            // at that point, and it outlives the context that closes at the end of the block.
            before = contentOf(*context);
        }
        QCOMPARE(TestStore::integrity(dir.filePath(QStringLiteral("Mervalon.store"))), QStringLiteral("ok"));
        auto reopened = TestStore::open(dir.path());
        QVERIFY(reopened);
        const QList<Fields> after = contentOf(*reopened);
        QString difference;
        QVERIFY2(sameContent(before, after, difference), qPrintable(difference));

        // Edited again and saved, only what changed moves.
        const auto document = reopened->fetch(
            FetchDescriptor<BillingDocument>::where(&BillingDocument::number, QStringLiteral("NC2026-0001")));
        QCOMPARE(document.size(), 1);
        // One stored value becomes absent and one link is cut. Both must be written as such rather
        // than leaving the old column contents in place.
        document.first()->setBuyer(std::nullopt);
        document.first()->setClient(nullptr);
        QVERIFY(reopened->save());
        const QList<Fields> edited = contentOf(*reopened);
        reopened.reset();
        auto again = TestStore::open(dir.path());
        QVERIFY2(sameContent(edited, contentOf(*again), difference), qPrintable(difference));
    }

    // Large tables are read in slices: every link must come back, whatever slice its records were read in, and
    // lists keep the order of the rows.
    void aLargeStoreComesBackWithEveryLink()
    {
        QTemporaryDir dir;
        // A file's size is set to its number, which lets the checks below work out from the file
        // alone which job it belongs to and where it should stand in the list.
        const int files = 41000;
        {
            auto context = TestStore::open(dir.path());
            auto vehicle = std::make_shared<Vehicle>();
            context->insert(vehicle);
            QList<std::shared_ptr<Job>> jobs;
            for (int j = 0; j < 3; ++j) {
                jobs << std::make_shared<Job>();
                // The jobs are linked to an inserted vehicle and never inserted themselves; being
                // linked is enough for the save to write them, as the later fetch of the jobs
                // shows.
                vehicle->appendJob(jobs.last());
            }
            for (int i = 0; i < files; ++i) {
                auto file = std::make_shared<TuneFile>(FileKind::original, QString::number(i), QString(), i, QString());
                // Neighbouring rows go to different jobs, so the files of one job are spread over
                // the whole table and its list has to be put together from distant rows.
                jobs.at(i % 3)->appendFile(file);
                if (i % 1000 == 0)
                    vehicle->appendFile(file);
            }
            QVERIFY(context->save());
            // Gaps in the row ids, across the slices.
            const auto all = context->fetch<TuneFile>();
            // Removes numbers 0, 97, 194 and so on up to 40934, which is 423 files.
            for (int i = 0; i < files; i += 97)
                context->remove(all.at(i));
            QVERIFY(context->save());
        }
        auto reopened = TestStore::open(dir.path());
        const auto stored = reopened->fetch<TuneFile>();
        // The division is rounded up: (41000 + 96) / 97 gives 423, so 40577 files must remain.
        QCOMPARE(stored.size(), files - (files + 96) / 97);
        for (const auto& job : reopened->fetch<Job>()) {
            // Starts below the smallest possible size, so the first file of a job passes the order
            // check whatever its number.
            qint64 previous = -1;
            for (const auto& file : job->files()) {
                QCOMPARE(file->job(), job);
                // The remainder by 3 identifies the job: files 1, 4 and 7 belong together.
                // Comparing with the first file of the list avoids having to know which of the
                // three jobs this is.
                QCOMPARE(file->size() % 3, job->files().first()->size() % 3);
                QVERIFY(file->size() > previous);
                previous = file->size();
            }
        }
        qsizetype linked = 0;
        for (const auto& job : reopened->fetch<Job>())
            linked += job->files().size();
        // The loop above looks at what the lists contain and would not notice a file that is in
        // none of them. Equal totals rule that out.
        QCOMPARE(linked, stored.size());
        const auto vehicle = reopened->fetch<Vehicle>().first();
        // Files were linked to the vehicle at multiples of 1000, so another number here would mean
        // that a link was attached to the wrong row.
        for (const auto& file : vehicle->files())
            QCOMPARE(file->size() % 1000, 0);
        QCOMPARE(vehicle->jobs().size(), 3);
    }

    // Records read from a store stay whole for whoever holds them after the store closes, read in any slice and
    // let go on any thread.
    void readRecordsOutliveTheirStore()
    {
        QTemporaryDir dir;
        const int files = 20000;
        {
            auto context = TestStore::open(dir.path());
            auto job = std::make_shared<Job>();
            context->insert(job);
            for (int i = 0; i < files; ++i)
                job->appendFile(std::make_shared<TuneFile>(FileKind::original, QStringLiteral("ori-%1.bin").arg(i),
                    QStringLiteral("F/%1").arg(i), i, QString()));
            QVERIFY(context->save());
        }
        QList<std::shared_ptr<TuneFile>> kept;
        std::shared_ptr<Job> job;
        {
            auto reopened = TestStore::open(dir.path());
            const auto stored = reopened->fetch<TuneFile>();
            QCOMPARE(stored.size(), files);
            // Picks numbers 0, 4999, 9998, 14997 and 19996, spread over the table so that they are
            // unlikely to have been read together.
            for (int i = 0; i < files; i += 4999)
                kept << stored.at(i);
            job = reopened->fetch<Job>().first();
        }
        // The job was read by a context that no longer exists, so its link back must be null and
        // not a dangling pointer.
        QVERIFY(!job->modelContext());
        for (const auto& file : kept) {
            QVERIFY(!file->modelContext());
            QCOMPARE(file->originalName(), QStringLiteral("ori-%1.bin").arg(file->size()));
            QCOMPARE(file->storedPath(), QStringLiteral("F/%1").arg(file->size()));
            // Editing must work without a context, when there is nobody left to be told about the
            // change.
            file->setNote(QStringLiteral("gardée"));
            QCOMPARE(file->note(), QStringLiteral("gardée"));
        }
        job.reset();
        const std::shared_ptr<TuneFile> last = kept.takeLast();
        // The list is moved into the task, so the references it held are dropped on a pool thread.
        // The lambda is mutable because clear() changes its captured copy, and waiting for it
        // makes sure that the release is over before the next check.
        QtConcurrent::run([held = std::move(kept)]() mutable { held.clear(); }).waitForFinished();
        // This file was taken out of the list first, so it must stay readable after the others
        // have gone.
        QCOMPARE(last->storedPath(), QStringLiteral("F/%1").arg(last->size()));
    }

    void numbersThatSqliteCannotHoldComeBack()
    {
        QTemporaryDir dir;
        {
            auto context = TestStore::open(dir.path());
            auto expense = std::make_shared<Expense>();
            // SQLite stores a bound NaN as NULL, so writing the double as it is would lose it.
            expense->setVatRate(std::numeric_limits<double>::quiet_NaN());
            expense->setDeductiblePercent(-std::numeric_limits<double>::infinity());
            context->insert(expense);
            QVERIFY(context->save());
        }
        auto reopened = TestStore::open(dir.path());
        const auto expense = reopened->fetch<Expense>().first();
        // Tested with isnan because a NaN fails an equality check even against itself, while the
        // infinity below can be compared directly.
        QVERIFY(std::isnan(expense->vatRate()));
        QCOMPARE(expense->deductiblePercent(), -std::numeric_limits<double>::infinity());
    }

    // A save that fails at any of its writes leaves the file as it was and every change pending; once the disk
    // works again the next save writes them all.
    void aSaveFailingAtAnyWriteLosesNothing()
    {
        QTemporaryDir dir;
        makeStore(dir.path());
        const QString path = dir.filePath(QStringLiteral("Mervalon.store"));
        QString difference;
        // Each pass lets the save get one write further than the last. If a save took 12 writes,
        // passes 1 to 12 would fail at each of them in turn and pass 13 would end the loop.
        for (int n = 1;; ++n) {
            // Stops the loop should the save keep failing for a reason unrelated to the chosen
            // write.
            QVERIFY2(n < 500, "the save never succeeded");
            auto context = TestStore::open(dir.path());
            QVERIFY(context);
            const QList<Fields> stored = contentOf(*context);

            // Inserted, changed and deleted records, and a cascade.
            auto client = context->fetch<Client>().first();
            // The pass number goes into the texts, so the edit is a real change each time although
            // the store already holds the result of the previous pass.
            client->setNotes(QStringLiteral("essai %1").arg(n));
            auto vehicle = std::make_shared<Vehicle>();
            vehicle->setBrand(QStringLiteral("Audi %1").arg(n));
            client->appendVehicle(vehicle);
            vehicle->appendJob(std::make_shared<Job>());
            // An expense is added before one is removed, and a job was added above for the one
            // removed below. The numbers of both stay constant, so first() finds a record in each
            // pass however many there are.
            context->insert(std::make_shared<Expense>());
            context->remove(context->fetch<Expense>().first());
            context->remove(context->fetch<Job>().first());
            // Taken before the save, as the state that must survive the failure in memory and
            // later reach the file.
            const QList<Fields> wanted = contentOf(*context);

            FaultyDisk::failFromWrite(n);
            const auto saved = context->save();
            // Read before disarming, and the disk works again before the first check, so the
            // reader and the second save below are not hit by the failure.
            const bool failed = FaultyDisk::hasFailed();
            FaultyDisk::disarm();
            // The save finished before reaching write n, so there is no later write left to try.
            if (!failed) {
                QVERIFY(saved);
                break;
            }

            // A write failed, so a result that claims success would mean that an error was
            // swallowed.
            QVERIFY2(!saved, qPrintable(QStringLiteral("write %1 failed unnoticed").arg(n)));
            QCOMPARE(saved.error().code(), StoreError::Code::saveFailed);
            QVERIFY(saved.error().message().startsWith(QStringLiteral("Les modifications n’ont pas pu être")));
            QVERIFY(context->hasChanges());

            {
                // What another reader finds meanwhile is the store as it was.
                auto reader = TestStore::open(dir.path());
                QVERIFY(reader);
                QVERIFY2(sameContent(stored, contentOf(*reader), difference), qPrintable(difference));
            }
            QVERIFY2(sameContent(wanted, contentOf(*context), difference), qPrintable(difference));

            // The same context is used again without repeating the edits, which shows that the
            // failure left it able to save.
            QVERIFY(context->save());
            QVERIFY(!context->hasChanges());
            context.reset();
            auto reopened = TestStore::open(dir.path());
            QVERIFY2(sameContent(wanted, contentOf(*reopened), difference),
                qPrintable(QStringLiteral("after failing at write %1: %2").arg(n).arg(difference)));
            reopened.reset();
            QCOMPARE(TestStore::integrity(path), QStringLiteral("ok"));
        }
        QCOMPARE(TestStore::integrity(path), QStringLiteral("ok"));
    }

    void aFailedAutomaticSaveIsReportedAndTriedAgain()
    {
        QTemporaryDir dir;
        auto context = TestStore::open(dir.path());
        auto client = std::make_shared<Client>();
        context->insert(client);
        // Saved first, so that the edit below is the sole pending change and the failing save is
        // the automatic one.
        QVERIFY(context->save());
        QSignalSpy failed(context.get(), &ModelContext::autosaveFailed);
        std::optional<StoreError> reported;
        // The spy counts the signals, and this connection keeps a copy of the error so that its
        // code can be checked.
        connect(context.get(), &ModelContext::autosaveFailed, this,
            [&reported](const StoreError& error) { reported = error; });
        QSignalSpy saved(context.get(), &ModelContext::saved);
        context->setAutosaveDelay(std::chrono::milliseconds(20));

        // Armed before the edit that starts the delay, and disarmed after the wait: the automatic
        // save runs from the event loop inside wait(), so the disk must still be failing then.
        FaultyDisk::failFromWrite(1);
        client->setNotes(QStringLiteral("première"));
        QVERIFY(failed.wait(5000));
        FaultyDisk::disarm();
        QVERIFY(reported);
        QCOMPARE(reported->code(), StoreError::Code::saveFailed);
        QVERIFY(context->hasChanges());

        // A further edit leads to the next automatic save. The long limit on the wait is there for
        // slow machines; the delay itself is 20 ms.
        client->setNotes(QStringLiteral("seconde"));
        QVERIFY(saved.wait(5000));
        QVERIFY(!context->hasChanges());
        context.reset();
        QCOMPARE(TestStore::open(dir.path())->fetch<Client>().first()->notes(), QStringLiteral("seconde"));
    }

    // A row the database refuses in the middle of a save: what was already written is undone.
    void aRefusedRowLeavesTheStoreAsItWas()
    {
        QTemporaryDir dir;
        makeStore(dir.path());
        const QString path = dir.filePath(QStringLiteral("Mervalon.store"));
        auto context = TestStore::open(dir.path());
        const QList<Fields> stored = contentOf(*context);
        // A change, a deletion and two insertions are pending, of which the trigger refuses the
        // vehicle alone. Whatever was written before that row has to be taken back with it.
        context->fetch<Client>().first()->setCompany(QStringLiteral("Nouveau nom"));
        context->remove(context->fetch<Expense>().first());
        context->fetch<Client>().first()->appendVehicle(std::make_shared<Vehicle>());
        context->insert(std::make_shared<Expense>());
        const QList<Fields> wanted = contentOf(*context);
        // Created through another connection after the store was opened and edited. RAISE(ABORT)
        // undoes the refused statement but leaves the surrounding transaction open, so it is up to
        // save() to roll the rest back.
        QCOMPARE(TestStore::sqlite(path,
                     QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Vehicle BEGIN SELECT RAISE(ABORT, "
                                    "'refusé'); END;")),
            QString());

        const auto saved = context->save();
        QVERIFY(!saved);
        // The database's own text is expected in detail(), apart from the message meant for the
        // user.
        QVERIFY(saved.error().detail().contains(QStringLiteral("refusé")));
        QVERIFY(context->hasChanges());
        QString difference;
        {
            auto reader = TestStore::open(dir.path());
            QVERIFY2(sameContent(stored, contentOf(*reader), difference), qPrintable(difference));
        }

        // With the trigger gone, the same pending changes must go through without being made
        // again.
        QCOMPARE(TestStore::sqlite(path, QStringLiteral("DROP TRIGGER refuse")), QString());
        QVERIFY(context->save());
        context.reset();
        auto reopened = TestStore::open(dir.path());
        QVERIFY2(sameContent(wanted, contentOf(*reopened), difference), qPrintable(difference));
        reopened.reset();
        QCOMPARE(TestStore::integrity(path), QStringLiteral("ok"));
    }

    void aSaveWritesWhatChangedNotTheStore()
    {
        // Returns how many writes it takes to save one changed field in a store of the given size.
        // QVERIFY cannot be used inside because it returns without a value, so the results of the
        // saves are discarded.
        const auto writesForOneEdit = [](int clients) {
            QTemporaryDir dir;
            auto context = TestStore::open(dir.path());
            for (int i = 0; i < clients; ++i) {
                auto client = std::make_shared<Client>();
                // Makes the rows wide enough for the sizes to matter: 3000 clients hold at least
                // 600000 bytes of notes, about 147 pages of 4096 bytes, so rewriting the table
                // would stand out at once.
                client->setNotes(QString(200, u'n'));
                context->insert(client);
            }
            (void)context->save();
            context->fetch<Client>().at(clients / 2)->setCity(QStringLiteral("Namur"));
            // Armed with a limit that cannot be reached, the disk counts the writes and fails
            // none. This comes after the first save, so the filling of the store is not counted.
            FaultyDisk::failFromWrite(std::numeric_limits<int>::max());
            (void)context->save();
            const int writes = FaultyDisk::writeCount();
            FaultyDisk::disarm();
            return writes;
        };
        const int small = writesForOneEdit(10);
        const int large = writesForOneEdit(3000);
        // A count of zero would satisfy the comparison below without having measured anything.
        QVERIFY(small > 0);
        // The cost may not grow with the number of clients; two extra writes are tolerated. If the
        // small store took 4, the large one may take up to 6.
        QVERIFY2(large <= small + 2, qPrintable(QStringLiteral("%1 writes against %2").arg(large).arg(small)));
    }

    void unusableFilesAreRefusedAndLeftAsTheyWere_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<StoreError::Code>("code");
        QTest::newRow("text file") << "text" << StoreError::Code::notAStore;
        QTest::newRow("random bytes") << "random" << StoreError::Code::notAStore;
        QTest::newRow("another program's database") << "foreign" << StoreError::Code::notAStore;
        QTest::newRow("another schema version") << "version" << StoreError::Code::unsupportedVersion;
        QTest::newRow("pages overwritten") << "pages" << StoreError::Code::damaged;
        QTest::newRow("cut short") << "truncated" << StoreError::Code::damaged;
        QTest::newRow("a folder in its place") << "folder" << StoreError::Code::cannotOpen;
    }

    void unusableFilesAreRefusedAndLeftAsTheyWere()
    {
        QFETCH(QString, damage);
        QFETCH(StoreError::Code, code);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mervalon.store"));
        if (damage == u"text" || damage == u"random") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray bytes = "Ceci n'est pas une bibliothèque.\n";
            if (damage == u"random") {
                bytes.clear();
                // A fixed sequence, 0, 138, 25 and so on, gives the same bytes in each run. It
                // does not begin with the SQLite header, so the file cannot pass for a database.
                for (int i = 0; i < 8192; ++i)
                    bytes.append(char((i * 7919) % 251));
            }
            file.write(bytes);
        } else if (damage == u"foreign") {
            QCOMPARE(TestStore::sqlite(path, QStringLiteral("CREATE TABLE notes(x); INSERT INTO notes VALUES (1);")),
                QString());
        } else if (damage == u"folder") {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Mervalon.store")));
        } else {
            // The store is closed when this returns, so there is no log beside it from which
            // SQLite could restore the pages damaged below.
            makeStore(dir.path());
            if (damage == u"version") {
                // The file stays a sound database; the number is all that differs from the 10000 a
                // new store records.
                QCOMPARE(TestStore::sqlite(path, QStringLiteral("PRAGMA user_version = 20000")), QString());
            } else {
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadWrite));
                const qint64 size = file.size();
                // Guarantees that half of the file is more than 4096 bytes, so the header survives
                // the cut and the file is judged damaged rather than foreign.
                QVERIFY(size > 8192);
                if (damage == u"pages") {
                    // The first 4096 bytes keep the header and the damage starts after them, so
                    // SQLite still recognises the file.
                    file.seek(4096);
                    file.write(QByteArray(size - 4096, '\x55'));
                } else {
                    file.resize(size / 2);
                }
            }
        }
        // Taken after the damage is done and the file closed, so the comparison at the end covers
        // what the attempt to open did and nothing else.
        const auto before = folderContent(dir.path());

        // Opened directly and not through TestStore, because the test needs the error that the
        // result carries.
        auto opened = ModelContext::open(dir.path());
        QVERIFY(!opened);
        QCOMPARE(opened.error().code(), code);
        QVERIFY(!opened.error().message().isEmpty());
        // Besides changed bytes, this catches a log or shared memory file that the refused open
        // left behind.
        QCOMPARE(folderContent(dir.path()), before);
    }

    // Stores that Mervalon could read but not keep: each is refused with its own reason, and left as it was.
    void storesThatCannotBeKeptAreRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<StoreError::Code>("code");
        QTest::newRow("read-only file") << "read-only" << StoreError::Code::readOnly;
        QTest::newRow("a column missing") << "DROP COLUMN city" << StoreError::Code::damaged;
        // The rows are deleted first, so no value can be found missing while reading: the damage
        // has to be noticed from the columns of the table.
        QTest::newRow("a column missing from an empty table")
            << "DELETE FROM Expense; ALTER TABLE Expense DROP COLUMN supplier" << StoreError::Code::damaged;
        QTest::newRow("a table missing") << "DROP TABLE Expense" << StoreError::Code::damaged;
        // This is the largest row id SQLite allows, so no id is left above it for the next new
        // record.
        QTest::newRow("largest row id") << "UPDATE Client SET id = 9223372036854775807 WHERE id = 1"
                                        << StoreError::Code::damaged;
        // The distance between these two ids is 2^64 - 1, which overflows a signed 64-bit
        // subtraction. Code that works out slices from the first and last id must refuse them
        // before calculating.
        QTest::newRow("row ids at both ends") << "UPDATE Client SET id = -9223372036854775808 WHERE id = 1; "
                                                 "UPDATE Client SET id = 9223372036854775807 WHERE id = 2"
                                              << StoreError::Code::damaged;
        // SQLite gives out ids from 1 when it chooses them itself, so a zero can only have been
        // set from outside.
        QTest::newRow("row id zero") << "UPDATE Expense SET id = 0 WHERE id = 1" << StoreError::Code::damaged;
    }

    void storesThatCannotBeKeptAreRefused()
    {
        QFETCH(QString, damage);
        QFETCH(StoreError::Code, code);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mervalon.store"));
        makeStore(dir.path());
        // The damage is either this special word, the end of an ALTER TABLE on Client, or complete
        // SQL to be run as it is. The first case leaves the file alone and changes how the disk
        // opens it.
        if (damage == u"read-only")
            FaultyDisk::openReadOnly();
        else if (damage.startsWith(u"DROP COLUMN"))
            QCOMPARE(TestStore::sqlite(path, QStringLiteral("ALTER TABLE Client ") + damage), QString());
        else
            QCOMPARE(TestStore::sqlite(path, damage), QString());
        const auto before = folderContent(dir.path());

        auto opened = ModelContext::open(dir.path());
        QVERIFY(!opened);
        QCOMPARE(opened.error().code(), code);
        QCOMPARE(folderContent(dir.path()), before);
        // The disk must be writable again before the last check, which shows that the same
        // untouched store then opens normally.
        FaultyDisk::disarm();
        if (code == StoreError::Code::readOnly) {
            QCOMPARE(opened.error().message(),
                QStringLiteral("La bibliothèque est en lecture seule : les modifications ne pourraient pas y être "
                               "enregistrées."));
            QVERIFY(TestStore::open(dir.path()));
        }
    }

    // A broken index that gives a table's first row id past its last, in a store that opens as SQLite: damaged,
    // refused with the usual text and left as it was, never an end of the program.
    void absurdTableBoundsAreDamage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mervalon.store"));
        QVERIFY(QFile::copy(QStringLiteral(MERVALON_TEST_DATA_DIR "/store/absurd-bounds.store"), path));
        // A copy takes over the permissions of its source, so test data kept read-only would be
        // refused as readOnly before its bounds were looked at.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        const auto before = folderContent(dir.path());

        auto opened = ModelContext::open(dir.path());
        QVERIFY(!opened);
        QCOMPARE(opened.error().code(), StoreError::Code::damaged);
        QVERIFY2(opened.error().message().startsWith(QStringLiteral("Le fichier de la bibliothèque est endommagé")),
            qPrintable(opened.error().message()));
        QCOMPARE(folderContent(dir.path()), before);
    }

    // Another program holding the file: the store says so instead of calling it damaged, and touches nothing.
    void aStoreLockedByAnotherProgramIsInUse()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mervalon.store"));
        makeStore(dir.path());
        QProcess holder;
        // The lock has to be held by another process, so this test needs the sqlite3 command-line
        // program on the path.
        holder.start(QStringLiteral("sqlite3"), {path});
        QVERIFY(holder.waitForStarted());
        holder.write("PRAGMA locking_mode = EXCLUSIVE;\nBEGIN EXCLUSIVE;\nSELECT 'tenu';\n");
        // The word is printed after the exclusive transaction has begun, so seeing it proves that
        // the lock is held. Each wait gives up after ten seconds without output.
        while (!holder.readAllStandardOutput().contains("tenu"))
            QVERIFY(holder.waitForReadyRead(10000));
        // Taken once the lock is held, so files the other program created beside the store already
        // belong to the starting state.
        const auto before = folderContent(dir.path());

        auto opened = ModelContext::open(dir.path());
        QVERIFY(!opened);
        QCOMPARE(opened.error().code(), StoreError::Code::inUse);
        QCOMPARE(opened.error().message(),
            QStringLiteral("Le fichier de la bibliothèque est utilisé par un autre programme."));
        QCOMPARE(folderContent(dir.path()), before);

        // The end of its input makes sqlite3 quit, which releases the lock. The store must then
        // open with its clients still there, which confirms that it was busy and not broken.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        auto reopened = TestStore::open(dir.path());
        QVERIFY(reopened);
        QVERIFY(!reopened->fetch<Client>().isEmpty());
    }

    // A "Mervalon.store" that is a symbolic link to nowhere: a creation that fails leaves the link where it was.
    void aFailedCreationThroughALinkKeepsTheLink_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("failingDisk");
        // In this row the folder of the target does not exist, so no file can be created at all.
        // In the next one it is the temporary folder itself, so creation can begin and then fails
        // at the first write.
        QTest::newRow("into a missing folder") << "ailleurs/Mervalon.store" << false;
        QTest::newRow("on a failing disk") << "ailleurs.store" << true;
    }

    void aFailedCreationThroughALinkKeepsTheLink()
    {
        QFETCH(QString, target);
        QFETCH(bool, failingDisk);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Mervalon.store"));
        // The target does not exist, so a check for the store's existence through the link says no
        // and the open tries to create one.
        QVERIFY(QFile::link(dir.filePath(target), path));
        if (failingDisk)
            FaultyDisk::failFromWrite(1);

        auto opened = ModelContext::open(dir.path());
        QVERIFY(!opened);
        FaultyDisk::disarm();
        const QFileInfo link(path);
        // isSymLink looks at the link itself and holds even when it points to nothing. Cleaning up
        // after the failure by deleting the store's path would remove the link and fail here.
        QVERIFY(link.isSymLink());
        QCOMPARE(link.symLinkTarget(), dir.filePath(target));
        // The other half of the rule: a file begun at the far end of the link must not stay behind
        // either.
        QVERIFY(!QFileInfo::exists(dir.filePath(target)));
    }

    void aMissingFolderIsReported()
    {
        QTemporaryDir dir;
        // Two levels are missing, so checking the upper one afterwards shows that neither was
        // created on the way.
        auto opened = ModelContext::open(dir.filePath(QStringLiteral("Comptes/42")));
        QVERIFY(!opened);
        QCOMPARE(opened.error().code(), StoreError::Code::folderMissing);
        QCOMPARE(opened.error().message(), QStringLiteral("Le dossier de la bibliothèque est introuvable."));
        QVERIFY(!QDir(dir.filePath(QStringLiteral("Comptes"))).exists());
    }
};

// Runs the tests with a QCoreApplication and no window system, which provides the event loop that
// automatic saves and QSignalSpy::wait depend on. The moc file is included below because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStoreFile)
#include "tst_StoreFile.moc"
