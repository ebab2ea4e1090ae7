/*
 * Checks how BillingService turns a job or a client into a draft document, with its texts, prices
 * and links, and the French messages of BillingError. Apart from the messages, the tests work on a
 * BillingFixture, which provides the context and the billing settings. VAT rate, VAT mode and
 * payment terms come from those settings, so a test changes them before it asks for a draft. The
 * garage helper links a client, a vehicle and a job, the chain a draft follows to find its client
 * and vehicle texts.
 */
#include "BillingFixture.h"

#include "billing/BillingError.h"
#include "billing/BillingService.h"
#include "model/Job.h"
#include "model/Vehicle.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Keeps the linked records at hand so that a test can break a link or empty a field before
// drafting.
struct Garage {
    std::shared_ptr<Client> client;
    std::shared_ptr<Vehicle> vehicle;
    std::shared_ptr<Job> job;
};

// A client's Audi A3 with engine, plate in lower case and VIN, and a job on it.
Garage garage(BillingFixture& f)
{
    Garage g;
    g.client = f.client();
    g.vehicle = std::make_shared<Vehicle>();
    g.vehicle->setBrand(QStringLiteral("Audi"));
    g.vehicle->setModel(QStringLiteral("A3"));
    g.vehicle->setEngine(QStringLiteral("2.0 TDI"));
    // In lower case on purpose: the capitals expected in the labels must come from the service.
    g.vehicle->setPlate(QStringLiteral("1-abc-234"));
    g.vehicle->setVin(QStringLiteral("WAUZZZ8V"));
    // A draft made from the job reaches the client through the vehicle, so both this link and the
    // job's link below are needed.
    g.client->appendVehicle(g.vehicle);
    // No stage is set, yet the descriptions expected below read "Stage 1", so the tests rely on
    // the stage a new Job starts with.
    g.job = std::make_shared<Job>();
    g.job->setDate(QDateTime(QDate(2026, 2, 20), QTime(9, 30)));
    // The price includes VAT in standard mode: 121.00 at 21 % gives a unit price of 10000 cents.
    g.job->setPrice(121.0);
    g.vehicle->appendJob(g.job);
    return g;
}

} // namespace

class TestBillingDrafting : public QObject {
    Q_OBJECT

private slots:
    void errorMessages_data()
    {
        using Code = BillingError::Code;
        QTest::addColumn<BillingError>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("notDraft") << BillingError::of(Code::notDraft) << "Ce document est déjà validé.";
        QTest::newRow("noLines") << BillingError::of(Code::noLines) << "Ajoutez au moins une ligne.";
        QTest::newRow("zeroTotal") << BillingError::of(Code::zeroTotal) << "Le total du document est nul.";
        QTest::newRow("noBuyer") << BillingError::of(Code::noBuyer) << "Choisissez le client.";
        // The missing items are joined with commas in the order given.
        QTest::newRow("sellerIncomplete")
            << BillingError::sellerIncomplete({QStringLiteral("adresse"), QStringLiteral("IBAN")})
            << "Complétez d’abord vos coordonnées de facturation : adresse, IBAN.";
        QTest::newRow("counterExhausted")
            << BillingError::of(Code::counterExhausted)
            << "Le compteur de cette série est arrivé à sa limite : aucun nouveau numéro ne peut être attribué. "
               "Changez le format de numérotation dans les réglages de facturation.";
        QTest::newRow("invoiceNotIssued")
            << BillingError::of(Code::invoiceNotIssued) << "La facture à créditer doit être validée.";
        // The amount is passed in cents and shown with a decimal comma and a no-break space
        // (U+00A0) before the euro sign.
        QTest::newRow("creditTooHigh 0") << BillingError::creditTooHigh(0)
                                         << QStringLiteral("Une note de crédit ne peut pas dépasser le montant "
                                                           "restant de la facture (0,00\u00A0€).");
        // Thousands are split by a narrow no-break space (U+202F). An ordinary space would look
        // much the same in a failure report but would not match.
        QTest::newRow("creditTooHigh 1234.56")
            << BillingError::creditTooHigh(123456)
            << QStringLiteral("Une note de crédit ne peut pas dépasser le montant restant de la facture "
                              "(1\u202F234,56\u00A0€).");
        // The text passed in becomes the whole message, with nothing added.
        QTest::newRow("invalidPattern") << BillingError::invalidPattern(QStringLiteral("Format trop long (30 "
                                                                                       "caractères maximum)."))
                                        << "Format trop long (30 caractères maximum).";
        QTest::newRow("needsConnection") << BillingError::of(Code::needsConnection)
                                         << "Connexion internet nécessaire : en mode en ligne, le numéro est attribué "
                                            "par le serveur pour garantir une série continue et sans doublon.";
        QTest::newRow("serverTimedOut") << BillingError::of(Code::serverTimedOut)
                                        << "Le serveur n’a pas répondu à temps : le document reste un brouillon. "
                                           "Réessayez dans un instant.";
        QTest::newRow("creditNotPositive")
            << BillingError::of(Code::creditNotPositive)
            << "Le total d’une note de crédit doit être positif : elle ne peut que réduire le montant de la facture.";
        QTest::newRow("invoiceNotUpToDate")
            << BillingError::of(Code::invoiceNotUpToDate)
            << "La facture à créditer n’a pas pu être mise à jour depuis le compte : un autre poste l’a peut-être déjà "
               "créditée. Réessayez quand la synchronisation aboutit.";
    }

    void errorMessages()
    {
        QFETCH(BillingError, error);
        QFETCH(QString, message);
        QCOMPARE(error.message(), message);
    }

    // The job's price holds VAT in the standard mode only.
    void unitPriceOfAJob_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("rate");
        QTest::addColumn<VatMode>("mode");
        QTest::addColumn<qint64>("unitCents");
        QTest::newRow("121 at 21") << 121.0 << 21.0 << VatMode::standard << qint64(10000);
        // 10 / 1.21 is 8.2645, so 826 cents.
        QTest::newRow("10 at 21") << 10.0 << 21.0 << VatMode::standard << qint64(826);
        QTest::newRow("10 at 6") << 10.0 << 6.0 << VatMode::standard << qint64(943);
        // 100 / 1.12 is 89.2857, which rounds up to 8929 cents; cutting off the decimals would
        // give 8928.
        QTest::newRow("100 at 12") << 100.0 << 12.0 << VatMode::standard << qint64(8929);
        QTest::newRow("350 at 21") << 350.0 << 21.0 << VatMode::standard << qint64(28926);
        // Outside the standard mode no VAT is taken out, so 121 stays 12100 cents even with a rate
        // of 21.
        QTest::newRow("franchise 121") << 121.0 << 21.0 << VatMode::franchise << qint64(12100);
        QTest::newRow("reverse charge 121") << 121.0 << 21.0 << VatMode::reverseCharge << qint64(12100);
        // Half a cent rounds away from zero, to 1 here and to -1 in the negative row below.
        QTest::newRow("export 0.005") << 0.005 << 21.0 << VatMode::exportSale << qint64(1);
        QTest::newRow("negative half cent") << -0.005 << 0.0 << VatMode::standard << qint64(-1);
        // NaN has no cents value, so it must become 0 and not reach an integer conversion.
        QTest::newRow("not a number") << std::nan("") << 21.0 << VatMode::standard << qint64(0);
        // Converting a double too large for the integer type is undefined in C++, so the price is
        // expected to stop at the largest qint64.
        QTest::newRow("beyond 64 bits") << 1e300 << 21.0 << VatMode::franchise << std::numeric_limits<qint64>::max();
    }

    void unitPriceOfAJob()
    {
        QFETCH(double, price);
        QFETCH(double, rate);
        QFETCH(VatMode, mode);
        QFETCH(qint64, unitCents);
        BillingFixture f;
        const auto settings = f.settings();
        settings->setDefaultVatRate(rate);
        settings->setVatModeRaw(rawText(mode));
        // This job belongs to no vehicle and no store; the line is made from its price and the
        // settings alone.
        Job job;
        job.setPrice(price);

        const DocumentLine made = BillingService::line(job, *settings);
        QCOMPARE(made.unitCents, unitCents);
        // The rate is the default one whatever the mode.
        QCOMPARE(made.vatRate, rate);
        QCOMPARE(made.quantity, 1.0);
        QCOMPARE(made.discountPercent, 0.0);
    }

    void draftFromAJob()
    {
        BillingFixture f;
        // Set before drafting, since the document is expected to carry the 30 days.
        f.settings()->setPaymentTermsDays(30);
        const Garage g = garage(f);

        const auto document = BillingService::draft(*g.job, DocumentKind::quote, *f.context);
        // The draft comes back already inserted in the context.
        QCOMPARE(document->modelContext(), f.context.get());
        QCOMPARE(document->kind(), DocumentKind::quote);
        QCOMPARE(document->status(), DocumentStatus::draft);
        QVERIFY(!document->number());
        QCOMPARE(document->client(), g.client);
        QCOMPARE(document->paymentTermsDays(), 30);
        QCOMPARE(document->serviceDate(), g.job->date());
        // The label joins brand and model, plate and VIN but not the engine; the line's
        // description below has the engine but not the VIN.
        QCOMPARE(document->vehicleLabel(), QStringLiteral("Audi A3 · 1-ABC-234 · WAUZZZ8V"));
        QCOMPARE(document->lines().size(), 1);
        const DocumentLine& made = document->lines().first();
        QCOMPARE(made.description, QStringLiteral("Reprogrammation moteur · Stage 1\nAudi A3 · 2.0 TDI · 1-ABC-234"));
        QCOMPARE(made.unitCents, 10000);
        QCOMPARE(made.vatRate, 21.0);
        // The line gets an id although the test supplies none.
        QVERIFY(!made.id.isNull());
        // A draft points to its client but holds no copy of either party's details yet.
        QVERIFY(!document->buyer());
        QVERIFY(!document->seller());
    }

    void draftWithoutVehicleOrClient()
    {
        BillingFixture f;
        Garage g = garage(f);
        // Only the link from vehicle to client is cut, so the draft loses its client but keeps the
        // vehicle in its text.
        g.vehicle->setClient(nullptr);
        // A dash stands for no stage, and the description then drops the stage together with its
        // separator.
        g.job->setStage(QStringLiteral("—"));
        // A job without a price gives a line at 0 cents, which can be completed in the draft.
        g.job->setPrice(std::nullopt);

        const auto noClient = BillingService::draft(*g.job, DocumentKind::invoice, *f.context);
        QVERIFY(!noClient->client());
        QCOMPARE(noClient->lines().first().description,
            QStringLiteral("Reprogrammation moteur\nAudi A3 · 2.0 TDI · 1-ABC-234"));
        QCOMPARE(noClient->lines().first().unitCents, 0);

        // Without a vehicle the description has no second row, and the vehicle label is empty.
        Job alone;
        alone.setDate(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
        const auto noVehicle = BillingService::draft(alone, DocumentKind::invoice, *f.context);
        QVERIFY(!noVehicle->client());
        QCOMPARE(noVehicle->lines().first().description, QStringLiteral("Reprogrammation moteur · Stage 1"));
        QCOMPARE(noVehicle->vehicleLabel(), QString());
        QCOMPARE(noVehicle->serviceDate(), alone.date());
    }

    void vehicleTexts()
    {
        BillingFixture f;
        // With neither brand nor model set, the label falls back on "Nouveau véhicule" and still
        // adds the plate in capitals.
        Vehicle bare;
        bare.setPlate(QStringLiteral("ab-123"));
        QCOMPARE(BillingService::vehicleLabel(&bare), QStringLiteral("Nouveau véhicule · AB-123"));
        QCOMPARE(BillingService::vehicleLabel(nullptr), QString());

        const Garage g = garage(f);
        // Empty parts disappear with their separators: the description ends after "Audi A3", and
        // the label goes straight on to the VIN.
        g.vehicle->setEngine(QString());
        g.vehicle->setPlate(QString());
        const DocumentLine made = BillingService::line(*g.job, *f.settings());
        QCOMPARE(made.description, QStringLiteral("Reprogrammation moteur · Stage 1\nAudi A3"));
        QCOMPARE(BillingService::vehicleLabel(g.vehicle.get()), QStringLiteral("Audi A3 · WAUZZZ8V"));
    }

    void newDraftTakesTheSettings_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        // Rows come from allCases, so a kind added to the enum is tested without a change here.
        for (const DocumentKind kind : allCases<DocumentKind>())
            QTest::newRow(qPrintable(rawText(kind))) << kind;
    }

    void newDraftTakesTheSettings()
    {
        QFETCH(DocumentKind, kind);
        BillingFixture f;
        f.settings()->setVatModeRaw(rawText(VatMode::reverseCharge));
        // Zero days is a real choice and must not be replaced by a default.
        f.settings()->setPaymentTermsDays(0);
        const auto client = f.client();

        const auto document = BillingService::newDraft(kind, client, *f.context);
        QCOMPARE(document->kind(), kind);
        QCOMPARE(document->vatMode(), VatMode::reverseCharge);
        QCOMPARE(document->paymentTermsDays(), 0);
        QCOMPARE(document->client(), client);
        // The link has to show from the client's side too, not only on the document.
        QVERIFY(client->documents().contains(document));
        QVERIFY(document->lines().isEmpty());
        QCOMPARE(document->vehicleLabel(), QString());
        QVERIFY(f.context->hasChanges()); // inserted, not saved

        // A draft may be started before a client is chosen.
        QVERIFY(!BillingService::newDraft(kind, nullptr, *f.context)->client());
    }

    // The library's first draft creates its settings, saved at once; the account's settings carry its uuid.
    void draftingCreatesTheAccountsSettings()
    {
        BillingFixture f(4242);
        // The test does not ask the fixture for settings, so the ones found after the draft must
        // come from drafting.
        QCOMPARE(f.context->fetchCount<BillingSettings>(), 0);
        BillingService::newDraft(DocumentKind::invoice, nullptr, *f.context);
        const auto all = f.context->fetch<BillingSettings>();
        QCOMPARE(all.size(), 1);
        // The expected uuid is derived from the same account id that was given to the fixture.
        QCOMPARE(all.first()->uuid(), BillingSettings::profileUUID(4242));
    }

    void findByUuid()
    {
        BillingFixture f;
        const auto first = f.draft(DocumentKind::invoice, {}, nullptr);
        const auto twin = f.draft(DocumentKind::quote, {}, nullptr);
        // Two documents now share a uuid; the search is expected to return the one inserted first.
        twin->setUuid(first->uuid());
        const auto other = f.draft(DocumentKind::credit, {}, nullptr);

        QCOMPARE(BillingService::find(first->uuid(), *f.context), first);
        QCOMPARE(BillingService::find(other->uuid(), *f.context), other);
        // A uuid that matches nothing and an empty optional both give a null pointer.
        QVERIFY(!BillingService::find(QStringLiteral("00000000-0000-4000-8000-000000000000"), *f.context));
        QVERIFY(!BillingService::find(std::nullopt, *f.context));
        f.context->remove(first);
        // The twin still carries the shared uuid, so once the first is removed, and without a
        // save, the same search finds the twin.
        QCOMPARE(BillingService::find(twin->uuid(), *f.context), twin);
    }
};

QTEST_GUILESS_MAIN(TestBillingDrafting)
#include "tst_BillingDrafting.moc"
