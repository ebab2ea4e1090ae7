/*
 * Builds sample parties, lines and billing documents in memory and reads back what their printed
 * pages show. A test makes a document, changes it as needed, turns its pages into display lists
 * with draw, and searches those lists for texts or has their layout checked. The functions are
 * inline so that several source files can include the header.
 */
#pragma once

#include "print/DisplayList.h"
#include "print/PageView.h"

#include "model/BillingDocument.h"
#include "model/DocumentLine.h"
#include "model/PartyInfo.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Documents to print and ways to read what a printed page shows.
namespace PrintFixtures {

// Tests repeat some of these values as literals, such as the company, the VAT number and the IBAN,
// so a change here has to be made there too.
inline PartyInfo seller()
{
    PartyInfo party;
    party.company = QStringLiteral("Garage Dupont SRL");
    party.name = QStringLiteral("Jean Dupont");
    party.street = QStringLiteral("Rue de la Station 12");
    party.postalCode = QStringLiteral("4000");
    party.city = QStringLiteral("Liège");
    party.vatNumber = QStringLiteral("BE0123456749");
    party.iban = QStringLiteral("BE68539007547034");
    party.bic = QStringLiteral("GKCCBEBB");
    party.email = QStringLiteral("atelier@example.be");
    party.phone = QStringLiteral("04 123 45 67");
    return party;
}

inline PartyInfo buyer()
{
    PartyInfo party;
    party.name = QStringLiteral("Marie Lambert");
    party.street = QStringLiteral("Avenue Louise 5");
    party.postalCode = QStringLiteral("1050");
    party.city = QStringLiteral("Ixelles");
    return party;
}

// The price is in cents before VAT: the defaults give 100.00 before and 121.00 with VAT. The other
// fields keep the defaults of DocumentLine.
inline DocumentLine line(const QString& description, qint64 unitCents = 10000, double vatRate = 21)
{
    DocumentLine result;
    result.description = description;
    result.unitCents = unitCents;
    result.vatRate = vatRate;
    return result;
}

inline QList<DocumentLine> shortLines(int count)
{
    QList<DocumentLine> lines;
    for (int i = 1; i <= count; ++i)
        lines.append(line(QStringLiteral("Ligne %1").arg(i)));
    return lines;
}

inline QDateTime day(int year, int month, int dayOfMonth)
{
    return QDateTime(QDate(year, month, dayOfMonth), QTime(0, 0));
}

// A document outside any store, numbered when a number is given.
inline std::shared_ptr<BillingDocument> document(
    DocumentKind kind, const QList<DocumentLine>& lines, const QString& number = QString())
{
    auto result = std::make_shared<BillingDocument>(kind);
    result->setLines(lines);
    result->setSeller(seller());
    result->setBuyer(buyer());
    // Without a number, the status stays as the constructor left it and there is no issue date.
    if (!number.isEmpty()) {
        result->setNumber(number);
        result->setStatus(DocumentStatus::issued);
        result->setIssueDate(day(2026, 3, 5));
    }
    return result;
}

inline QList<DisplayList> draw(const QList<PageView>& pages)
{
    QList<DisplayList> lists;
    for (const PageView& page : pages)
        lists.append(page.layout(QSizeF(595, 842)));
    return lists;
}

// Finds the first item whose whole text is equal, or null. The pointer leads into the list, so the
// list must outlive it; do not pass a temporary and keep the result.
inline const DisplayList::Item* findText(const DisplayList& list, const QString& text)
{
    for (const DisplayList::Item& item : list.items)
        if (item.kind == DisplayList::Item::Kind::text && item.text == text)
            return &item;
    return nullptr;
}

inline bool hasText(const DisplayList& list, const QString& text)
{
    return findText(list, text) != nullptr;
}

// The texts that start with a prefix.
inline QStringList textsStarting(const DisplayList& list, const QString& prefix)
{
    QStringList result;
    for (const QString& text : list.texts())
        if (text.startsWith(prefix))
            result.append(text);
    return result;
}

// What is wrong with a page's texts: two upright texts that overlap, or a text outside the insets. Empty when
// nothing is.
inline QStringList layoutFaults(const DisplayList& list, double horizontalInset, double verticalInset)
{
    QStringList faults;
    const QRectF inner(horizontalInset, verticalInset, list.size.width() - 2 * horizontalInset,
        list.size.height() - 2 * verticalInset);
    QList<const DisplayList::Item*> texts;
    // Texts drawn under a transform, such as a tilted stamp, are left out, as are empty ones.
    for (const DisplayList::Item& item : list.items)
        if (item.kind == DisplayList::Item::Kind::text && item.transform.isIdentity() && !item.text.isEmpty())
            texts.append(&item);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QRectF box = texts[i]->pageBox();
        // The box may pass the insets by 0.01, which absorbs rounding in the layout.
        if (!inner.adjusted(-0.01, -0.01, 0.01, 0.01).contains(box))
            faults.append(QStringLiteral("outside: ") + texts[i]->text);
        // Starting after i compares each pair once and no text with itself. Texts that only touch
        // share an edge without width or height, so they pass.
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            const QRectF overlap = box.intersected(texts[j]->pageBox());
            if (overlap.width() > 0.01 && overlap.height() > 0.01)
                faults.append(QStringLiteral("overlap: ") + texts[i]->text + QStringLiteral(" / ") + texts[j]->text);
        }
    }
    return faults;
}

} // namespace PrintFixtures
