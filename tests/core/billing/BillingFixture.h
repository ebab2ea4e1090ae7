#pragma once

#include "FixedClock.h"
#include "TestStore.h"

#include "library/FileStore.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/ModelContext.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

// A library of its own (the local one, or an account's) with its store open, a clock on 14 March 2026 at 10:00,
// and helpers for the documents of the billing tests.
struct BillingFixture {
    QTemporaryDir dir;
    std::optional<qint64> account;
    // The library's folder in an application folder of its own.
    QString folder;
    std::unique_ptr<ModelContext> context;
    FixedClock clock;

    explicit BillingFixture(std::optional<qint64> accountNumber = std::nullopt) : account(accountNumber)
    {
        const LibraryID identity = account ? LibraryID::account(*account) : LibraryID::local();
        folder = FileStore::libraryFolder(dir.filePath(QStringLiteral("Mervalon")), identity);
        QDir().mkpath(folder);
        context = TestStore::open(folder, identity);
    }

    std::shared_ptr<BillingSettings> settings() { return BillingSettings::current(*context, account); }

    // Every seller field that validation asks for.
    void completeSeller()
    {
        PartyInfo seller;
        seller.company = QStringLiteral("Garage Durand");
        seller.street = QStringLiteral("Rue de la Gare 12");
        seller.postalCode = QStringLiteral("4000");
        seller.city = QStringLiteral("Liège");
        seller.vatNumber = QStringLiteral("BE0123456749");
        seller.iban = QStringLiteral("BE68539007547034");
        settings()->setSeller(seller);
    }

    std::shared_ptr<Client> client(const QString& lastName = QStringLiteral("Lebrun"))
    {
        auto made = std::make_shared<Client>();
        made->setFirstName(QStringLiteral("Anne"));
        made->setLastName(lastName);
        made->setStreet(QStringLiteral("Avenue Louise 5"));
        made->setPostalCode(QStringLiteral("1050"));
        made->setCity(QStringLiteral("Bruxelles"));
        context->insert(made);
        return made;
    }

    static DocumentLine line(qint64 unitCents, double vatRate = 21, double quantity = 1)
    {
        DocumentLine made;
        made.description = QStringLiteral("Reprogrammation");
        made.unitCents = unitCents;
        made.vatRate = vatRate;
        made.quantity = quantity;
        return made;
    }

    // A draft of the kind with its lines and client, in the store; created the day before the clock's day.
    std::shared_ptr<BillingDocument> draft(
        DocumentKind kind, const QList<DocumentLine>& lines, const std::shared_ptr<Client>& client)
    {
        auto made = std::make_shared<BillingDocument>(kind);
        made->setCreatedAt(clock.now().addDays(-1));
        made->setLines(lines);
        context->insert(made);
        made->setClient(client);
        return made;
    }

    // A draft ready to validate: 100.00 € before VAT at 21 %, for a client, with a complete seller.
    std::shared_ptr<BillingDocument> readyDraft(DocumentKind kind = DocumentKind::invoice)
    {
        completeSeller();
        return draft(kind, {line(10000)}, client());
    }

    bool save()
    {
        const auto saved = context->save();
        if (!saved)
            qWarning() << saved.error().message();
        return saved.ok();
    }

    // Start of a local day.
    static QDateTime day(int year, int month, int dayOfMonth) { return QDate(year, month, dayOfMonth).startOfDay(); }
};
