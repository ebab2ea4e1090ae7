/*
 * Fills a library with a made-up accounting year whose fields follow from each record's index, so
 * that the same counts give the same invoices and expenses at every run. The folders are made
 * first, then the context is opened, then the documents go in, then the expenses with their
 * receipts. The first failure stops the filling and comes back as text, which ends the program
 * once printed.
 */
#pragma once

// The issued invoice of the electronic-invoice tests.
#include "../../tests/core/billing/PeppolFixture.h"

#include "BenchSupport.h"
#include "library/FileStore.h"
#include "model/BillingDocument.h"
#include "model/Expense.h"
#include "model/ModelContext.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

// The accountant's year of the accounting benchmarks: numbered invoices and credit notes of 2026 in every VAT mode,
// some paid, some open, and expenses each with a stored receipt of random bytes (8 to 120 KB); some names hold ";",
// '"', LF, CR, "=", "/", "\", ":".
namespace ExportYear {

// Picked by index modulo the list's size: nine names against four VAT modes, so 36 documents in a
// row pair each name with each mode.
inline const QStringList hostileNames{QStringLiteral("Garage Dupont; Fils"), QStringLiteral("Atelier \"Turbo\""),
    QStringLiteral("Ligne\nsuivante"), QStringLiteral("Retour\rchariot"), QStringLiteral("=SOMME(A1)"),
    QStringLiteral("Pièces/Moteurs"), QStringLiteral("Back\\slash"), QStringLiteral("Heure: 10:30"),
    QStringLiteral("Carrosserie Dupré — Liège")};

// The file is closed on return, so the bytes are flushed before a caller reads the path.
inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Advances the caller's generator, so that successive receipts differ.
inline QByteArray randomBytes(QRandomGenerator& random, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Adds the year to the context, the receipts' sources written in the folder first; the error's text, or nothing.
inline QString add(ModelContext& context, const QString& sources, int documentCount, int expenseCount)
{
    // Only the receipts draw from this fixed seed, so their sizes do not depend on documentCount.
    QRandomGenerator random(2026);
    const VatMode modes[] = {VatMode::standard, VatMode::franchise, VatMode::reverseCharge, VatMode::exportSale};
    for (int i = 0; i < documentCount; ++i) {
        const bool credit = i % 10 == 9;
        auto document = std::make_shared<BillingDocument>(credit ? DocumentKind::credit : DocumentKind::invoice);
        // Both kinds share one counter: i = 8 gives F2026-00009, i = 9 gives NC2026-00010, i = 10
        // gives F2026-00011.
        document->setNumber(QStringLiteral("%1%2-%3")
                                .arg(credit ? QStringLiteral("NC") : QStringLiteral("F"))
                                .arg(2026)
                                .arg(i + 1, 5, 10, QLatin1Char('0')));
        // The day stops at 28 so that it exists in every month. Numbers do not follow dates: i =
        // 11 falls on 12 December, i = 12 on 13 January.
        const QDateTime issued = QDate(2026, 1 + i % 12, 1 + i % 28).startOfDay().addSecs(3600 * (8 + i % 10));
        document->setIssueDate(issued);
        document->setStatus(DocumentStatus::issued);
        const VatMode mode = modes[i % 4];
        document->setVatMode(mode);
        document->setSeller(PeppolFixture::seller());
        PartyInfo buyer = PeppolFixture::buyer();
        buyer.company = hostileNames.at(i % hostileNames.size());
        // Reverse charge comes before the test on i: i = 2 gets the German number, i = 0 the
        // Belgian one, i = 1 none.
        buyer.vatNumber = mode == VatMode::reverseCharge ? QStringLiteral("DE123456789")
            : i % 3 == 0                                 ? QStringLiteral("BE0123456789")
                                                         : QString();
        document->setBuyer(buyer);
        document->setLines({PeppolFixture::line(QStringLiteral("Reprogrammation Stage 1"), 40000 + i % 5000, 21),
            PeppolFixture::line(QStringLiteral("Pièces"), 3500, 6, 2)});
        if (!credit) {
            document->setDueDate(issued.addDays(15));
            // One index in three stays open: i = 1 has no payment, i = 0 gets 10000 cents, i = 3
            // gets 53000.
            if (i % 3 != 1) {
                document->setPaidCents(i % 2 == 0 ? 10000 : 53000);
                document->setPaidDate(issued.addDays(5));
            }
        }
        context.insert(document);
    }

    // One path serves every expense: each pass overwrites it before attaching it.
    const QString source = QDir(sources).filePath(QStringLiteral("receipt.pdf"));
    for (int i = 0; i < expenseCount; ++i) {
        auto expense = std::make_shared<Expense>();
        expense->setDate(QDate(2026, 1 + i % 12, 1 + i % 28).startOfDay());
        // Shifted by three, so expense 0 starts at the name holding a CR.
        expense->setSupplier(hostileNames.at((i + 3) % hostileNames.size()));
        expense->setReference(QStringLiteral("R/%1:%2").arg(i).arg(i % 7));
        expense->setNetCents(1000 + i % 90000);
        // Integer division drops the fraction of a cent: 1005 net gives 211.
        expense->setVatCents((1000 + i % 90000) * 21 / 100);
        expense->setCategoryRaw(i % 2 ? QStringLiteral("goods") : QStringLiteral("services"));
        context.insert(expense);
        // The size is drawn before the bytes, from 8192 to 122879.
        if (!writeAll(source, randomBytes(random, 8 * 1024 + random.bounded(112 * 1024))))
            return QStringLiteral("Écriture impossible : ") + source;
        if (const FileResult<void> attached
            = FileStore::attachReceipt(source, *expense, FileStore::filesFolder(context));
            !attached)
            return attached.error().message();
    }
    return QString();
}

// The library of the year in a local library under the work folder (the sources beside it), opened and filled;
// ends the program when that fails.
inline std::unique_ptr<ModelContext> open(const QString& work, int documentCount, int expenseCount)
{
    const QString library
        = FileStore::libraryFolder(QDir(work).filePath(QStringLiteral("Mervalon")), LibraryID::local());
    const QString sources = QDir(work).filePath(QStringLiteral("Sources"));
    // Opening a file for writing does not create its folder, so this must come before the filling.
    QDir().mkpath(sources);
    QDir().mkpath(library);
    auto context = BenchSupport::openOrDie(library);
    if (const QString failed = add(*context, sources, documentCount, expenseCount); !failed.isEmpty()) {
        BenchSupport::print(failed);
        std::exit(1);
    }
    return context;
}

} // namespace ExportYear
