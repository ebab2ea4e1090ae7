#include "DocumentPDF.h"

#include "DocumentPage.h"
#include "PagePalette.h"

#include "library/FileStore.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/ModelContext.h"

#include <algorithm>
#include <cmath>

namespace DocumentPDF {

namespace {

constexpr qsizetype firstPageLines = 13;
constexpr qsizetype laterPageLines = 24;

DocumentPage::Colors colors()
{
    return {PagePalette::grey(0.1), PagePalette::grey(0.45), PagePalette::grey(0.86)};
}

using Content = DocumentPage::Content;

// Spreads the rows and closing blocks over pages, measuring them with a page that shows a page counter when
// counted is true.
QList<Content> paginate(const DocumentPage& measure, qsizetype lineCount, bool counted)
{
    const int counter = counted ? 2 : 1;
    const double height = DocumentPage::contentHeight;
    const double continuation = measure.continuationHeight();
    const double bottomMiddle = measure.bottomHeight(false);
    // A footer text taller than a page cannot sit under the last content: it continues over pages of its own, so
    // the closing blocks and notes are placed as on a page that continues.
    const bool footerFlows = measure.topHeight(false, counter) + measure.bottomHeight(true) > height;
    const double bottomLast = footerFlows ? bottomMiddle + continuation : measure.bottomHeight(true);

    QList<Content> pages;
    Content page;
    page.first = true;
    double used = measure.topHeight(true, counter);
    qsizetype linesOnPage = 0;
    bool pageHasContent = false;
    const auto nextPage = [&] {
        pages.append(page);
        page = Content();
        used = measure.topHeight(false, counter);
        linesOnPage = 0;
        pageHasContent = false;
    };
    const auto roomMiddle = [&] { return height - bottomMiddle - continuation - used; };

    for (qsizetype line = 0; line < lineCount; ++line) {
        const qsizetype textLines = measure.descriptionLines(line).size();
        DocumentPage::RowPiece piece{line, 0, textLines, true};
        while (true) {
            const qsizetype limit = page.first ? firstPageLines : laterPageLines;
            if (linesOnPage >= limit) {
                nextPage();
                continue;
            }
            const double rowHeight = measure.rowHeight(piece);
            if (rowHeight <= roomMiddle()) {
                page.rows.append(piece);
                used += rowHeight;
                ++linesOnPage;
                pageHasContent = true;
                break;
            }
            if (pageHasContent) {
                nextPage();
                continue;
            }
            // A row taller than a whole page: as many of its text lines as fit, the rest on the next page. Each
            // line adds the same height, so the count comes from the room left, not from laying out each try.
            DocumentPage::RowPiece part = piece;
            part.lastLine = part.firstLine + 1;
            const double spare = roomMiddle() - measure.rowHeight(part);
            if (spare > 0) {
                const auto more = qsizetype(std::floor(spare / measure.descriptionLineHeight()));
                part.lastLine = std::min(piece.lastLine, part.lastLine + more);
            }
            page.rows.append(part);
            ++linesOnPage;
            piece.firstLine = part.lastLine;
            piece.withCells = false;
            nextPage();
        }
    }

    const double closing = measure.closingHeight();
    const qsizetype notes = measure.notesLines().size();
    bool closingPending = true;
    qsizetype notesFrom = 0;
    while (true) {
        const double need = (closingPending ? closing : 0) + measure.notesHeight(notes - notesFrom);
        if (need <= height - bottomLast - used || (!pageHasContent && closingPending && notes == 0)) {
            page.closing = page.closing || closingPending;
            if (notes > notesFrom) {
                page.notesFrom = notesFrom;
                page.notesTo = notes;
            }
            if (!footerFlows) {
                page.last = true;
                pages.append(page);
                return pages;
            }
            // The footer's lines: what fits under the content, the rest on the next pages.
            used += need;
            pageHasContent = true;
            const qsizetype footerLines = measure.footerLines().size();
            qsizetype footerFrom = 0;
            while (true) {
                page.footerFrom = footerFrom;
                if (measure.footerHeight(footerLines - footerFrom) <= height - bottomMiddle - used) {
                    page.footerTo = footerLines;
                    page.last = true;
                    pages.append(page);
                    return pages;
                }
                qsizetype fit = 0;
                while (footerFrom + fit < footerLines && measure.footerHeight(fit + 1) <= roomMiddle())
                    ++fit;
                if (fit == 0 && !pageHasContent)
                    fit = 1;
                page.footerTo = footerFrom + fit;
                footerFrom += fit;
                nextPage();
            }
        }
        if (closingPending) {
            const double firstNote = notes > notesFrom ? measure.notesHeight(1) : 0;
            if (pageHasContent && closing + firstNote > roomMiddle()) {
                nextPage();
                continue;
            }
            page.closing = true;
            used += closing;
            closingPending = false;
            pageHasContent = true;
        }
        // The notes continue on the next page at a line break.
        qsizetype fit = 0;
        while (notesFrom + fit < notes && measure.notesHeight(fit + 1) <= roomMiddle())
            ++fit;
        if (fit == 0 && !pageHasContent)
            fit = 1;
        if (fit > 0) {
            page.notesFrom = notesFrom;
            page.notesTo = notesFrom + fit;
            notesFrom += fit;
        }
        nextPage();
    }
}

} // namespace

QList<PageView> pages(const std::shared_ptr<const BillingDocument>& document)
{
    return pages(*document, document->detachedCopy());
}

QList<PageView> pages(const BillingDocument& source, std::shared_ptr<const BillingDocument> copy)
{
    PartyInfo seller;
    QString footer;
    std::shared_ptr<BillingSettings> settings;
    if (ModelContext* context = source.modelContext()) {
        const auto active = FileStore::library();
        settings = BillingSettings::current(*context, active ? active->accountNumber() : std::nullopt);
    }
    if (source.seller())
        seller = *source.seller();
    else if (settings)
        seller = settings->seller();
    if (settings)
        footer = source.kind() == DocumentKind::quote ? settings->quoteFooter() : settings->footer();

    const auto shared = DocumentPage::prepare(std::move(copy), seller, footer, colors());
    const DocumentPage measure(shared, {}, 1, 1);
    const qsizetype lineCount = shared->document->lines().size();
    QList<Content> contents = paginate(measure, lineCount, false);
    if (contents.size() > 1)
        contents = paginate(measure, lineCount, true);

    QList<PageView> result;
    const int count = int(contents.size());
    for (int i = 0; i < count; ++i) {
        const DocumentPage page(shared, contents[i], i + 1, count);
        result.append(PageView([page](const QSizeF& size) { return page.draw(size); }));
    }
    return result;
}

QString defaultName(const BillingDocument& document)
{
    QString first;
    if (document.number()) {
        first = *document.number();
    } else {
        switch (document.kind()) {
        case DocumentKind::quote:
            first = QStringLiteral("Devis");
            break;
        case DocumentKind::invoice:
            first = QStringLiteral("Facture");
            break;
        case DocumentKind::credit:
            first = QStringLiteral("Note de crédit");
            break;
        }
        first += QStringLiteral(" brouillon");
    }
    const PartyInfo buyer = document.buyerInfo();
    QStringList parts{first, buyer.company.isEmpty() ? buyer.name : buyer.company};
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" — ")) + QStringLiteral(".pdf");
}

} // namespace DocumentPDF
