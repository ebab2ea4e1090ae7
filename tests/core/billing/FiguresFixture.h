/*
 * Gives a test its own store in a temporary directory and short helpers that fill it with billing
 * documents and expenses. The static helpers build values in memory only, while document and
 * expense build through them and then insert the result into the context. Both return the inserted
 * object itself, so a test can go on changing its fields, such as the paid amount or the due date.
 */
#pragma once

#include "TestStore.h"

#include "model/BillingDocument.h"
#include "model/Expense.h"
#include "model/ModelContext.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A store of its own for the accounting figures, and records made field by field as the figures read them.
struct FiguresFixture {
    QTemporaryDir dir;
    // Members are initialised in declaration order and destroyed in reverse, so the directory has
    // to be declared first: it exists when the store opens and outlives the context.
    std::unique_ptr<ModelContext> context = TestStore::open(dir.path());

    static DocumentLine line(qint64 unitCents, double vatRate = 21)
    {
        DocumentLine made;
        made.description = QStringLiteral("Reprogrammation");
        made.unitCents = unitCents;
        made.vatRate = vatRate;
        return made;
    }

    // Midnight starting a local day, or a local time of that day.
    static QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute));
    }

    // A document as validation leaves it: numbered (unless the number is empty), issued, with a buyer snapshot.
    static std::shared_ptr<BillingDocument> made(DocumentKind kind, const QString& number, const QDateTime& issued,
        const QList<DocumentLine>& lines, VatMode mode = VatMode::standard, const QString& buyerVat = QString(),
        const QString& buyerCompany = QString())
    {
        auto document = std::make_shared<BillingDocument>(kind);
        // With an empty number the issued argument is ignored: neither issue date nor status is
        // set, so a test that wants a date without a number sets it afterwards.
        if (!number.isEmpty()) {
            document->setNumber(number);
            document->setIssueDate(issued);
            document->setStatus(DocumentStatus::issued);
        }
        document->setLines(lines);
        document->setVatMode(mode);
        PartyInfo buyer;
        buyer.name = QStringLiteral("Anne Lebrun");
        buyer.company = buyerCompany;
        buyer.vatNumber = buyerVat;
        document->setBuyer(buyer);
        return document;
    }

    std::shared_ptr<BillingDocument> document(DocumentKind kind, const QString& number, const QDateTime& issued,
        const QList<DocumentLine>& lines, VatMode mode = VatMode::standard, const QString& buyerVat = QString(),
        const QString& buyerCompany = QString())
    {
        auto inserted = made(kind, number, issued, lines, mode, buyerVat, buyerCompany);
        context->insert(inserted);
        return inserted;
    }

    static std::shared_ptr<Expense> madeExpense(const QDateTime& date, const QString& supplier, qint64 netCents = 10000,
        const QString& category = QStringLiteral("services"))
    {
        auto expense = std::make_shared<Expense>();
        expense->setDate(date);
        expense->setSupplier(supplier);
        expense->setNetCents(netCents);
        expense->setCategoryRaw(category);
        return expense;
    }

    std::shared_ptr<Expense> expense(const QDateTime& date, const QString& supplier)
    {
        // Only date and supplier vary here; the net amount stays at 10000 cents and the category
        // at "services".
        auto inserted = madeExpense(date, supplier);
        context->insert(inserted);
        return inserted;
    }
};
