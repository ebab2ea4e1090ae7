/*
 * Runs ReceiptReading against a fake server and a temporary library, from the request it sends to
 * the fields it writes into an expense. A reading ends in one of three ways: an error, which
 * leaves the expense as it was; an empty value, when the expense was deleted meanwhile; or an
 * Outcome with the keys to highlight, the notes and the source. Tests shape the server's answer or
 * inject a fault first, then start the reading and compare the expense with what it held before.
 * Duplicate detection and the loading of receipt bytes from disk are also tested on their own.
 */
#include "../billing/BillingFixture.h"
#include "AccountFixture.h"
#include "Await.h"

#include "accounting/ReceiptReading.h"
#include "library/FileStore.h"
#include "model/Expense.h"
#include "platform/SafePath.h"

#include <QDir>
#include <QJsonArray>
#include <QTest>

#include <limits>

using Outcome = ReceiptReading::Outcome;

namespace {

// Used both to check the request and to inject faults, so a fault lands on the very call the
// reading makes.
const QString path = QStringLiteral("/api/app/expenses/read");
const QByteArray receipt = QByteArrayLiteral("%PDF-1.7\nfacture du fournisseur\n%%EOF\n");

// The answer of the fake server with some fields replaced (a null value removes the key).
QJsonObject answer(const QJsonObject& base, const QJsonObject& fieldChanges, const QJsonArray& uncertain = {})
{
    // A copy: the base object keeps its own fields, since Qt's JSON objects detach when written
    // to.
    QJsonObject fields = base.value(QStringLiteral("fields")).toObject();
    for (auto it = fieldChanges.begin(); it != fieldChanges.end(); ++it) {
        if (it.value().isNull())
            fields.remove(it.key());
        else
            fields.insert(it.key(), it.value());
    }
    QJsonObject made = base;
    made.insert(QStringLiteral("fields"), fields);
    // Replaced even when empty, so a row sees just the uncertain names it lists.
    made.insert(QStringLiteral("uncertain"), uncertain);
    return made;
}

// The fields of an expense that a reading may write, to tell what changed.
struct Snapshot {
    QString supplier, supplierVat, reference, details, categoryRaw;
    QDateTime date;
    bool isCredit = false;
    double vatRate = 0;
    qint64 netCents = 0, vatCents = 0;

    static Snapshot of(const Expense& e)
    {
        // Filled by position, in the order the members are declared. The first five are all
        // strings, so swapping two of them would still compile. A field added to the struct must
        // be added here at the same place.
        return {e.supplier(), e.supplierVat(), e.reference(), e.details(), e.categoryRaw(), e.date(), e.isCredit(),
            e.vatRate(), e.netCents(), e.vatCents()};
    }
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// A signed-in account on the fake server and a library with one expense the user has started.
struct Harness {
    // Members are destroyed in reverse order: the expense handle goes first, then the library with
    // its store, and the server fixture last.
    AccountFixture f;
    qint64 accountId = 0;
    QString token;
    // No account number opens the local library, even though the user is signed in.
    BillingFixture library{std::nullopt};
    std::shared_ptr<Expense> expense = std::make_shared<Expense>();

    Harness()
    {
        token = f.signedInAccount(&accountId);
        // These values differ from the server's answer, so a test can tell a kept field from a
        // written one: supplier, date, 5000 and 1050 are what rows expect when a field is ignored.
        expense->setSupplier(QStringLiteral("Garage Fournisseur"));
        expense->setDate(QDateTime(QDate(2026, 3, 10), QTime(14, 30)));
        expense->setNetCents(5000);
        expense->setVatCents(1050);
        // The expense must be in the store, because a reading drops the answer for an expense that
        // has been removed from it.
        library.context->insert(expense);
    }

    // Returns a reference, so assigning to invoiceReading changes what the server answers next. It
    // needs the accountId that the constructor obtained at sign-in.
    FakeServer::Account& account() { return *f.server.account(accountId); }
    QString files() const { return FileStore::filesFolder(*library.context); }

    APIResult<std::optional<Outcome>> read(double timeScale = 1.0)
    {
        return Await::result(ReceiptReading::read(f.api(timeScale), expense, receipt, token));
    }
};

} // namespace

class TestReceiptReading : public QObject {
    Q_OBJECT

private slots:
    void theReceiptIsSentAsItsBytes()
    {
        Harness h;
        // Only the name is set, with no file attached: read() takes the bytes as an argument, and
        // the name serves for the header alone.
        h.expense->setReceiptName(QStringLiteral("pneus mars.pdf"));
        const auto result = h.read();
        QVERIFY(result);
        const FakeServer::Request& request = h.f.server.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, path);
        QCOMPARE(request.body, receipt);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/octet-stream"));
        // The name is percent-encoded to fit in a header. The dot becomes %2E too, although
        // ordinary percent-encoding leaves dots alone.
        QCOMPARE(request.header("X-File-Name"), QByteArray("pneus%20mars%2Epdf"));
        QCOMPARE(request.header("Authorization"), "Bearer " + h.token.toUtf8());
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    }

    void theAnswerIsWrittenIntoTheExpense_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QJsonArray>("uncertain");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<qint64>("netCents");
        QTest::addColumn<qint64>("vatCents");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("isCredit");
        QTest::addColumn<double>("vatRate");
        QTest::addColumn<QStringList>("keys"); // highlight keys, sorted

        // The date the harness gave the expense, expected with its time of day when the answer's
        // date is ignored.
        const QDateTime kept(QDate(2026, 3, 10), QTime(14, 30));
        const QDateTime read(QDate(2026, 3, 2), QTime(0, 0));
        const qint64 minimum = std::numeric_limits<qint64>::min();
        // The server's answer unchanged; the rows below each depart from it.
        QTest::newRow("every field") << QJsonObject() << QJsonArray() << "Pièces Auto SA" << read << qint64(10000)
                                     << qint64(2100) << "goods" << false << 21.0 << QStringList();
        QTest::newRow("empty supplier kept")
            << QJsonObject{{"supplier", ""}} << QJsonArray() << "Garage Fournisseur" << read << qint64(10000)
            << qint64(2100) << "goods" << false << 21.0 << QStringList();
        QTest::newRow("year-month-day at local midnight")
            << QJsonObject{{"date", "2024-03-15"}} << QJsonArray() << "Pièces Auto SA"
            << QDateTime(QDate(2024, 3, 15), QTime(0, 0)) << qint64(10000) << qint64(2100) << "goods" << false << 21.0
            << QStringList();
        QTest::newRow("15/03/2024 ignored")
            << QJsonObject{{"date", "15/03/2024"}} << QJsonArray() << "Pièces Auto SA" << kept << qint64(10000)
            << qint64(2100) << "goods" << false << 21.0 << QStringList();
        // The sign is dropped from the amounts, -10000 becoming 10000, and the credit flag carries
        // it instead.
        QTest::newRow("negative amounts stored positive")
            << QJsonObject{{"netCents", -10000}, {"vatCents", -2100}, {"isCredit", true}} << QJsonArray()
            << "Pièces Auto SA" << read << qint64(10000) << qint64(2100) << "goods" << true << 21.0 << QStringList();
        // The VAT is not recomputed from the new net: 8000 at 21 % would be 1680, yet the old 1050
        // stays, and so does the rate.
        QTest::newRow("net without VAT keeps the VAT")
            << QJsonObject{{"netCents", 8000}, {"vatCents", QJsonValue::Null}, {"vatRate", QJsonValue::Null}}
            << QJsonArray() << "Pièces Auto SA" << read << qint64(8000) << qint64(1050) << "goods" << false << 21.0
            << QStringList();
        // The category is kept as raw text even when unknown. The new rate does not touch the VAT
        // read with it: 2100 stays, where 6 % of 10000 would be 600.
        QTest::newRow("unknown category stored")
            << QJsonObject{{"category", "carburant"}, {"vatRate", 6}} << QJsonArray() << "Pièces Auto SA" << read
            << qint64(10000) << qint64(2100) << "carburant" << false << 6.0 << QStringList();
        // The server's names are not the highlight keys. The gross is the sum of net and VAT, so
        // the two amount names come out as netCents and vatCents.
        QTest::newRow("uncertain names mapped")
            << QJsonObject() << QJsonArray{"grossAmount", "vatAmount", "description"} << "Pièces Auto SA" << read
            << qint64(10000) << qint64(2100) << "goods" << false << 21.0
            << QStringList{"description", "netCents", "vatCents"};
        // The positive counterpart of this minimum, 2^63, does not fit a qint64, so dropping the
        // sign would overflow. The net stays 5000, the valid VAT is still written, and netCents is
        // highlighted although the server flagged nothing.
        QTest::newRow("64-bit minimum ignored")
            << QJsonObject{{"netCents", QJsonValue(minimum)}} << QJsonArray() << "Pièces Auto SA" << read
            << qint64(5000) << qint64(2100) << "goods" << false << 21.0 << QStringList{"netCents"};
        // The two keys have different origins: netCents from the server's own doubt, vatCents
        // because 2^60 was refused.
        QTest::newRow("VAT past 2^53 cents ignored")
            << QJsonObject{{"vatCents", QJsonValue(qint64(1) << 60)}} << QJsonArray{"netAmount"} << "Pièces Auto SA"
            << read << qint64(10000) << qint64(1050) << "goods" << false << 21.0 << QStringList{"netCents", "vatCents"};
        // An ignored rate is highlighted as well, so the user sees that the 21 left in place was
        // not read from the receipt.
        QTest::newRow("rate out of range ignored")
            << QJsonObject{{"vatRate", 150}} << QJsonArray() << "Pièces Auto SA" << read << qint64(10000)
            << qint64(2100) << "goods" << false << 21.0 << QStringList{"vatRate"};
    }

    void theAnswerIsWrittenIntoTheExpense()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(QJsonArray, uncertain);
        Harness h;
        h.account().invoiceReading = answer(h.account().invoiceReading, changes, uncertain);
        const auto result = h.read();
        QVERIFY(result);
        // A present value means the answer was applied; an empty one would mean it was dropped.
        QVERIFY(result.value().has_value());
        const Outcome& outcome = *result.value();

        QTEST(h.expense->supplier(), "supplier");
        QTEST(h.expense->date(), "date");
        QTEST(h.expense->netCents(), "netCents");
        QTEST(h.expense->vatCents(), "vatCents");
        QTEST(h.expense->categoryRaw(), "category");
        QTEST(h.expense->isCredit(), "isCredit");
        QTEST(h.expense->vatRate(), "vatRate");
        // No row changes these three fields, so they must hold the server's values each time,
        // whichever other field was ignored.
        QCOMPARE(h.expense->supplierVat(), QStringLiteral("BE0123456749"));
        QCOMPARE(h.expense->reference(), QStringLiteral("F-2026-118"));
        QCOMPARE(h.expense->details(), QStringLiteral("Filtres et huile"));
        // Sorted like the lists in the rows, so the test does not depend on the order of the
        // outcome's keys.
        QStringList keys(outcome.uncertain.begin(), outcome.uncertain.end());
        keys.sort();
        QTEST(keys, "keys");
        QCOMPARE(outcome.source, QStringLiteral("pdf"));
    }

    void duplicates_data()
    {
        QTest::addColumn<QString>("otherReference");
        QTest::addColumn<QString>("otherSupplier");
        QTest::addColumn<QString>("otherVat");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("supplierVat");
        QTest::addColumn<bool>("duplicate");

        // Letter case is ignored in both the reference and the supplier, accented letters
        // included.
        QTest::newRow("same reference and supplier, other case") << "f-2026-118"
                                                                 << "PIÈCES AUTO SA"
                                                                 << ""
                                                                 << "F-2026-118"
                                                                 << "" << true;
        // Both VAT numbers are empty here, and two empty numbers do not count as a match.
        QTest::newRow("same reference, other supplier, no VAT number") << "F-2026-118"
                                                                       << "Autre SPRL"
                                                                       << ""
                                                                       << "F-2026-118"
                                                                       << "" << false;
        // An equal VAT number makes up for a different supplier name, but the reference must match
        // as well.
        QTest::newRow("same reference, other supplier, same VAT number") << "F-2026-118"
                                                                         << "Autre SPRL"
                                                                         << "BE0123456749"
                                                                         << "F-2026-118"
                                                                         << "BE0123456749" << true;
        QTest::newRow("VAT numbers compared exactly") << "F-2026-118"
                                                      << "Autre SPRL"
                                                      << "be0123456749"
                                                      << "F-2026-118"
                                                      << "BE0123456749" << false;
        QTest::newRow("other reference") << "F-2026-119"
                                         << "Pièces Auto SA"
                                         << ""
                                         << "F-2026-118"
                                         << "" << false;
        // Supplier and reference are equal here; without this rule, two expenses from one supplier
        // with no reference typed would count as duplicates.
        QTest::newRow("empty references never") << ""
                                                << "Pièces Auto SA"
                                                << ""
                                                << ""
                                                << "" << false;
    }

    void duplicates()
    {
        QFETCH(QString, otherReference);
        QFETCH(QString, otherSupplier);
        QFETCH(QString, otherVat);
        QFETCH(QString, reference);
        QFETCH(QString, supplierVat);
        QFETCH(bool, duplicate);

        // Neither expense goes into a store: duplicateOf looks only at the list it is given.
        auto edited = std::make_shared<Expense>();
        edited->setSupplier(QStringLiteral("Pièces Auto SA"));
        edited->setReference(reference);
        edited->setSupplierVat(supplierVat);
        auto other = std::make_shared<Expense>();
        other->setSupplier(otherSupplier);
        other->setReference(otherReference);
        other->setSupplierVat(otherVat);
        // The edited expense itself is in the list too and never counts.
        QCOMPARE(ReceiptReading::duplicateOf(*edited, {edited, other}) == other, duplicate);
        // An expense would match its own reference and supplier, so it has to be left out of the
        // comparison; alone in the list, it gives null.
        QCOMPARE(ReceiptReading::duplicateOf(*edited, {edited}), nullptr);
    }

    // The duplicate warning, found on the expense as the answer left it, comes before the server's warnings.
    void theDuplicateWarningComesFirst()
    {
        Harness h;
        auto earlier = std::make_shared<Expense>();
        earlier->setDate(QDateTime(QDate(2026, 2, 3), QTime(9, 0)));
        earlier->setSupplier(QStringLiteral("pièces auto sa"));
        earlier->setReference(QStringLiteral("f-2026-118"));
        // This one matches nothing yet: the harness expense is from another supplier and has no
        // reference. It becomes a duplicate once the answer has written "Pièces Auto SA" and
        // "F-2026-118", so the search must come after the writing.
        h.library.context->insert(earlier);
        QJsonObject reading = h.account().invoiceReading;
        reading.insert(QStringLiteral("warnings"), QJsonArray{"Montant total illisible", "Date incertaine"});
        reading.insert(QStringLiteral("source"), QStringLiteral("xml"));
        h.account().invoiceReading = reading;

        const auto result = h.read();
        QVERIFY(result && result.value());
        // The date in the first note is that of the earlier expense, not of the receipt just read.
        QCOMPARE(result.value()->notes,
            QStringList({QStringLiteral("Attention : cette facture semble déjà encodée (dépense du 3 févr. 2026)."),
                QStringLiteral("Montant total illisible"), QStringLiteral("Date incertaine")}));
        QCOMPARE(result.value()->source, QStringLiteral("xml"));
    }

    // A failed reading gives the error's message and changes nothing.
    void failuresChangeNothing_data()
    {
        QTest::addColumn<int>("status"); // 0: unreachable; -1: a reply without a required key
        QTest::addColumn<QString>("message");
        QTest::newRow("unreachable") << 0 << "Serveur injoignable. Vérifiez votre connexion internet.";
        QTest::newRow("401 without text") << 401 << "Session expirée, reconnectez-vous.";
        QTest::newRow("422 without text") << 422 << "Formulaire invalide.";
        QTest::newRow("500 without text") << 500 << "Erreur du serveur (500).";
        QTest::newRow("missing key") << -1 << "Réponse inattendue du serveur.";
    }

    void failuresChangeNothing()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        Harness h;
        // The fault must be in place before h.read(), which sends the request.
        if (status == 0) {
            h.f.settings.setValue(APIClient::serverKey, refusedAddress());
        } else if (status > 0) {
            h.f.server.inject("POST", path, FakeServer::Fault::status(status));
        } else {
            // The fields themselves are still valid here, yet nothing may be written: the whole
            // answer has to be checked before the first field is set.
            QJsonObject reading = h.account().invoiceReading;
            reading.remove(QStringLiteral("warnings"));
            h.account().invoiceReading = reading;
        }
        // Taken after the set-up and just before the reading, so any difference comes from the
        // reading itself.
        const Snapshot before = Snapshot::of(*h.expense);
        const auto result = h.read();
        QVERIFY(!result);
        QCOMPARE(result.error().description(), message);
        QVERIFY(Snapshot::of(*h.expense) == before);
    }

    // An answer that arrives after its expense was deleted is dropped.
    void anAnswerForADeletedExpenseIsDropped()
    {
        Harness h;
        h.f.server.inject("POST", path, FakeServer::Fault::hold());
        // Started without waiting, because the deletion has to happen while the request is
        // pending.
        auto reading = ReceiptReading::read(h.f.api(), h.expense, receipt, h.token);
        // Runs the event loop until the server holds the request. Removing the expense earlier
        // would not test an answer that comes late.
        QTRY_COMPARE(h.f.server.heldCount(), 1);
        // The harness still shares ownership, so the object stays readable after it leaves the
        // store.
        h.library.context->remove(h.expense);
        const Snapshot before = Snapshot::of(*h.expense);
        h.f.server.releaseHeld();
        const auto result = Await::result(std::move(reading));
        // A dropped answer is a success with an empty value, not an error, so a caller has no
        // failure to report.
        QVERIFY(result);
        QVERIFY(!result.value().has_value());
        QVERIFY(Snapshot::of(*h.expense) == before);
    }

    // The receipt is read from its folder through its safe path only; what cannot be read gives its file error.
    void receiptBytes()
    {
        Harness h;
        // Without an attached receipt there is no file to name, and the call fails instead of
        // giving empty bytes.
        QVERIFY(!ReceiptReading::receiptBytes(*h.expense, h.files()));
        const QString source = h.library.dir.filePath(QStringLiteral("facture.pdf"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(receipt);
        // Closing flushes the bytes to disk; attaching before that could store an incomplete file.
        file.close();
        // Also gives the expense its receipt name, from which the stored path below is built.
        QVERIFY(FileStore::attachReceipt(source, *h.expense, h.files()));
        const FileResult<QByteArray> read = ReceiptReading::receiptBytes(*h.expense, h.files());
        QVERIFY(read);
        QCOMPARE(*read, receipt);

        // The stored file gone, then a folder in its place (CI runs as root: no file it cannot open).
        const QString stored = *SafePath::receiptFile(h.files(), h.expense->uuid(), h.expense->receiptName());
        QVERIFY(QFile::remove(stored));
        // The first pass finds no file, then mkpath puts a folder at that path for the second
        // pass. The last mkpath finds the folder already there and still returns true.
        for (int i = 0; i < 2; ++i) {
            const FileResult<QByteArray> failed = ReceiptReading::receiptBytes(*h.expense, h.files());
            QVERIFY(!failed);
            // The error holds the full stored path, while its message shows just the file name,
            // between no-break spaces.
            QCOMPARE(failed.error(), (FileError{FileError::Code::cannotRead, stored}));
            QCOMPARE(
                failed.error().message(), QStringLiteral("Impossible de lire le fichier «\u00A0facture.pdf\u00A0»."));
            QVERIFY(QDir().mkpath(stored));
        }

        // A name that climbs out of the receipt's folder is refused for the name itself: the code
        // is invalidName, not the cannotRead of a file that fails to open.
        h.expense->setReceiptName(QStringLiteral("../../Mervalon.store"));
        const FileResult<QByteArray> refused = ReceiptReading::receiptBytes(*h.expense, h.files());
        QVERIFY(!refused);
        QCOMPARE(refused.error().code, FileError::Code::invalidName);
    }
};

// Generates a main() with a QCoreApplication, so the tests need no display; with a main() of its
// own, this test must be built as a separate program.
QTEST_GUILESS_MAIN(TestReceiptReading)
#include "tst_ReceiptReading.moc"
