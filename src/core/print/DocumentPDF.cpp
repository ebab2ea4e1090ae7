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
// counted is true. Pages fill in order: the rows, then the closing blocks with the notes, then, when the footer text
// is taller than a page, its lines.
class Paginator {
public:
    Paginator(const DocumentPage& measure, bool counted)
        : m_measure(measure), m_counter(counted ? 2 : 1), m_continuation(measure.continuationHeight()),
          m_bottomMiddle(measure.bottomHeight(false)),
          // A footer text taller than a page cannot sit under the last content: it continues over pages of its own,
          // so the closing blocks and notes are placed as on a page that continues.
          m_footerFlows(measure.topHeight(false, m_counter) + measure.bottomHeight(true) > height),
          m_bottomLast(m_footerFlows ? m_bottomMiddle + m_continuation : measure.bottomHeight(true)),
          m_used(measure.topHeight(true, m_counter))
    {
        m_page.first = true;
    }

    QList<Content> run(qsizetype lineCount)
    {
        for (qsizetype line = 0; line < lineCount; ++line)
            placeRow(line);
        placeClosing();
        return m_pages;
    }

private:
    static constexpr double height = DocumentPage::contentHeight;

    void nextPage()
    {
        m_pages.append(m_page);
        m_page = Content();
        m_used = m_measure.topHeight(false, m_counter);
        m_linesOnPage = 0;
        m_pageHasContent = false;
    }

    void finishLastPage()
    {
        m_page.last = true;
        m_pages.append(m_page);
    }

    // The room on a page that continues, above the continuation text.
    double roomMiddle() const { return height - m_bottomMiddle - m_continuation - m_used; }

    // How many of the lines left fit in roomMiddle, heightOf giving the height of so many lines; at least one on a
    // page that holds nothing yet.
    qsizetype linesThatFit(qsizetype left, double (DocumentPage::*heightOf)(qsizetype) const) const
    {
        qsizetype fit = 0;
        while (fit < left && (m_measure.*heightOf)(fit + 1) <= roomMiddle())
            ++fit;
        if (fit == 0 && !m_pageHasContent)
            fit = 1;
        return fit;
    }

    void placeRow(qsizetype line)
    {
        const qsizetype textLines = m_measure.descriptionLines(line).size();
        DocumentPage::RowPiece piece{line, 0, textLines, true};
        while (true) {
            const qsizetype limit = m_page.first ? firstPageLines : laterPageLines;
            if (m_linesOnPage >= limit) {
                nextPage();
                continue;
            }
            const double rowHeight = m_measure.rowHeight(piece);
            if (rowHeight <= roomMiddle()) {
                m_page.rows.append(piece);
                m_used += rowHeight;
                ++m_linesOnPage;
                m_pageHasContent = true;
                return;
            }
            if (m_pageHasContent) {
                nextPage();
                continue;
            }
            piece = placeRowPart(piece);
            nextPage();
        }
    }

    // A row taller than a whole page: as many of its text lines as fit, on an empty page. Gives what is left for the
    // next page. Each line adds the same height, so the count comes from the room left, not from laying out each
    // try.
    DocumentPage::RowPiece placeRowPart(DocumentPage::RowPiece piece)
    {
        DocumentPage::RowPiece part = piece;
        part.lastLine = part.firstLine + 1;
        const double spare = roomMiddle() - m_measure.rowHeight(part);
        if (spare > 0) {
            const auto more = qsizetype(std::floor(spare / m_measure.descriptionLineHeight()));
            part.lastLine = std::min(piece.lastLine, part.lastLine + more);
        }
        m_page.rows.append(part);
        ++m_linesOnPage;
        piece.firstLine = part.lastLine;
        piece.withCells = false;
        return piece;
    }

    // The closing blocks and the notes after the last row, then the last page.
    void placeClosing()
    {
        const double closing = m_measure.closingHeight();
        const qsizetype notes = m_measure.notesLines().size();
        bool closingPending = true;
        qsizetype notesFrom = 0;
        while (true) {
            const double need = (closingPending ? closing : 0) + m_measure.notesHeight(notes - notesFrom);
            if (need <= height - m_bottomLast - m_used || (!m_pageHasContent && closingPending && notes == 0)) {
                m_page.closing = m_page.closing || closingPending;
                if (notes > notesFrom) {
                    m_page.notesFrom = notesFrom;
                    m_page.notesTo = notes;
                }
                if (!m_footerFlows) {
                    finishLastPage();
                    return;
                }
                m_used += need;
                m_pageHasContent = true;
                placeFooter();
                return;
            }
            if (closingPending) {
                const double firstNote = notes > notesFrom ? m_measure.notesHeight(1) : 0;
                if (m_pageHasContent && closing + firstNote > roomMiddle()) {
                    nextPage();
                    continue;
                }
                m_page.closing = true;
                m_used += closing;
                closingPending = false;
                m_pageHasContent = true;
            }
            // The notes continue on the next page at a line break.
            const qsizetype fit = linesThatFit(notes - notesFrom, &DocumentPage::notesHeight);
            if (fit > 0) {
                m_page.notesFrom = notesFrom;
                m_page.notesTo = notesFrom + fit;
                notesFrom += fit;
            }
            nextPage();
        }
    }

    // The footer's lines: what fits under the content, the rest on the next pages.
    void placeFooter()
    {
        const qsizetype footerLines = m_measure.footerLines().size();
        qsizetype footerFrom = 0;
        while (true) {
            m_page.footerFrom = footerFrom;
            if (m_measure.footerHeight(footerLines - footerFrom) <= height - m_bottomMiddle - m_used) {
                m_page.footerTo = footerLines;
                finishLastPage();
                return;
            }
            const qsizetype fit = linesThatFit(footerLines - footerFrom, &DocumentPage::footerHeight);
            m_page.footerTo = footerFrom + fit;
            footerFrom += fit;
            nextPage();
        }
    }

    const DocumentPage& m_measure;
    const int m_counter;
    const double m_continuation;
    const double m_bottomMiddle;
    const bool m_footerFlows;
    const double m_bottomLast;
    QList<Content> m_pages;
    Content m_page;
    double m_used;
    qsizetype m_linesOnPage = 0;
    bool m_pageHasContent = false;
};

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
    if (ModelContext* context = source.modelContext())
        settings = BillingSettings::current(*context, FileStore::accountNumber(*context));
    if (source.seller())
        seller = *source.seller();
    else if (settings)
        seller = settings->seller();
    if (settings)
        footer = source.kind() == DocumentKind::quote ? settings->quoteFooter() : settings->footer();

    const auto shared = DocumentPage::prepare(std::move(copy), seller, footer, colors());
    const DocumentPage measure(shared, {}, 1, 1);
    const qsizetype lineCount = shared->document->lines().size();
    QList<Content> contents = Paginator(measure, false).run(lineCount);
    if (contents.size() > 1)
        contents = Paginator(measure, true).run(lineCount);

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
