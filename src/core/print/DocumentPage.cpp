/*
 * Builds one page of a quote, invoice or credit note as a tree of layout nodes, draws it into a
 * display list, and measures the same parts for the code that spreads a document over pages.
 * prepare runs first and breaks the long texts into lines once; the pages then share that result,
 * and each adds the Content that says which rows, notes and footer lines it shows. draw places the
 * tree that body() builds. The height methods mostly measure the same builders but repeat some of
 * body()'s gaps as numbers, so a spacing changed in one must change in the other.
 */
#include "DocumentPage.h"

#include "PagePalette.h"
#include "WordmarkDrawing.h"

#include "account/Branding.h"
#include "billing/BillingOptions.h"
#include "billing/PaymentQR.h"
#include "model/DocumentTotals.h"
#include "platform/Format.h"
#include "platform/Money.h"
#include "platform/NumericEntry.h"
#include "platform/Rounding.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

using namespace Layout;

namespace {

// Used by both body() and topHeight(), so that the drawn and the measured header keep the same
// distance to what follows.
constexpr double headerSpace = 18;
constexpr double cellSpacing = 8;
constexpr double rowPadH = 8;
constexpr double rowPadV = 6;
constexpr double quantityWidth = 34;
constexpr double unitWidth = 70;
constexpr double discountWidth = 40;
constexpr double vatWidth = 38;
constexpr double totalWidth = 76;
// What the other columns leave: 258 for the five fixed ones, 40 for the gaps between the six cells
// and 16 for the side padding, so contentWidth less 314. prepare breaks descriptions at this
// width; if the cell in tableRow were narrower, its lines would wrap again and rows would grow
// taller than measured.
constexpr double descriptionWidth = DocumentPage::contentWidth - 2 * rowPadH
    - (quantityWidth + unitWidth + discountWidth + vatWidth + totalWidth) - 5 * cellSpacing;

const QColor panelFill = PagePalette::grey(0.965);

QColor stampGreen()
{
    return QColor::fromRgbF(0.1f, 0.6f, 0.3f);
}

QColor watermarkRed()
{
    QColor red(255, 59, 48);
    // Nearly transparent, because the watermark is drawn over the page's content, which must stay
    // readable.
    red.setAlphaF(0.12f);
    return red;
}

QString headerDate(const QDateTime& date)
{
    // The day is taken in local time: a moment stored as 23:30 UTC prints as the next day where
    // the clock is an hour ahead.
    return date.toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

QString longDate(const QDateTime& date)
{
    return Format::date(date, false);
}

// The payment code as vector squares, its quiet zone white, scaled to a square frame.
NodePtr paymentCode(const QString& payload, double side)
{
    const QList<QList<bool>> modules = PaymentQR::modules(payload.toUtf8());
    // No modules means that no code could be made for the payload; payment() tests for the null
    // node and leaves out the square with its caption.
    if (modules.isEmpty())
        return nullptr;
    return canvas(side, side, [modules, side](DisplayList& list, const QRectF& rect) {
        list.addShape(roundedRect(rect, 0), Qt::white);
        const double module = side / double(modules.size());
        QPainterPath dark;
        // With the winding rule, rectangles that overlap slightly through rounding stay dark; the
        // default odd-even rule would leave the overlap white.
        dark.setFillRule(Qt::WindingFill);
        for (qsizetype row = 0; row < modules.size(); ++row) {
            const QList<bool>& cells = modules[row];
            for (qsizetype column = 0; column < cells.size();) {
                if (!cells[column]) {
                    ++column;
                    continue;
                }
                // A run of dark modules in a row becomes one rectangle, which avoids light seams
                // between neighbours and keeps the path short. Cells dark, dark, dark, light, dark
                // give one rectangle three modules wide and one of a single module.
                qsizetype end = column;
                while (end < cells.size() && cells[end])
                    ++end;
                dark.addRect(QRectF(rect.left() + module * double(column), rect.top() + module * double(row),
                    module * double(end - column), module));
                column = end;
            }
        }
        list.addShape(dark, Qt::black);
    });
}

NodePtr optionalGap(double height)
{
    // Without width, so that it adds to the height of a column and never widens it.
    return gap(0, height);
}

} // namespace

std::shared_ptr<const DocumentPage::Printed> DocumentPage::prepare(
    std::shared_ptr<const BillingDocument> document, PartyInfo seller, QString footer, Colors colors)
{
    auto printed = std::make_shared<Printed>();
    // Must stay the style that tableRow() and notes() draw with: another size would put the line
    // breaks in the wrong places.
    const TextStyle cellStyle = style(colors, 8.5);
    printed->descriptionLines.reserve(document->lines().size());
    for (const DocumentLine& line : document->lines()) {
        QStringList lines = breakLines(line.description, cellStyle, descriptionWidth).lines;
        // An empty description still counts as one line, so that its row has a text line to print
        // its quantity and amounts beside.
        printed->descriptionLines.append(lines.isEmpty() ? QStringList{QString()} : lines);
    }
    if (!document->notes().isEmpty())
        printed->notesLines = breakLines(document->notes(), cellStyle, contentWidth).lines;
    // Moved only here, after the last read through document above; moving it earlier would leave
    // the loop with a null pointer.
    printed->document = std::move(document);
    printed->seller = std::move(seller);
    printed->footer = std::move(footer);
    printed->colors = std::move(colors);
    // Logo and accent are read once for the whole document, so that its pages match each other
    // even if the branding changes while they are drawn.
    printed->logo = Branding::shared().logo();
    printed->accent = PagePalette::accent();
    return printed;
}

DocumentPage::DocumentPage(std::shared_ptr<const Printed> printed, Content content, int page, int pageCount)
    : m_printed(std::move(printed)), m_content(std::move(content)), m_page(page), m_pageCount(pageCount)
{
}

// Static so that prepare can use it before any page exists. An invalid colour, such as a default
// QColor, stands for the ink colour.
TextStyle DocumentPage::style(const Colors& colors, double size, QFont::Weight weight, const QColor& color)
{
    TextStyle result;
    result.size = size;
    result.weight = weight;
    result.color = color.isValid() ? color : colors.ink;
    return result;
}

TextStyle DocumentPage::style(double size, QFont::Weight weight, const QColor& color) const
{
    return style(m_printed->colors, size, weight, color);
}

DisplayList DocumentPage::draw(const QSizeF& size) const
{
    DisplayList list;
    list.size = size;
    // The page is white in every appearance.
    list.addShape(roundedRect(QRectF(QPointF(0, 0), size), 0), Qt::white);
    // Margins of 40 at the sides and 34 above and below. The height methods measure at
    // contentWidth, so the page width less 80 has to equal it, or texts would wrap differently
    // from what was measured.
    const QRectF inner(40, 34, size.width() - 80, size.height() - 68);
    body()->place(inner, list);
    // A document without a number is a draft. The mark goes in after the body, so that it lies
    // over panels and the table header instead of being hidden by them.
    if (!document().number()) {
        const NodePtr mark = draftWatermark();
        const QSizeF markSize = mark->measure(infinity);
        // Centred on the whole sheet, not on the area inside the margins, at the size the mark
        // takes when no width limits it.
        QRectF box(QPointF(0, 0), markSize);
        box.moveCenter(QRectF(QPointF(0, 0), size).center());
        mark->place(box, list);
    }
    return list;
}

NodePtr DocumentPage::body() const
{
    // The order and gaps down to the table header are what topHeight() adds up: header, 18, then
    // on the first page parties, 14, references and 12.
    QList<NodePtr> children{header(m_pageCount), optionalGap(headerSpace)};
    if (m_content.first)
        children << parties() << optionalGap(14) << references() << optionalGap(12);
    // The column titles are repeated on each page, even on one that holds only notes or footer
    // lines, and topHeight() counts them for each page too.
    QList<NodePtr> table{tableHeader()};
    for (const RowPiece& piece : m_content.rows)
        table.append(tableRow(piece));
    if (!m_content.last)
        table.append(continuation());
    children.append(vstack(table, 0, HAlign::center));
    if (m_content.closing)
        children.append(closingBlocks());
    if (m_content.notesTo > m_content.notesFrom)
        children.append(notes(m_content.notesFrom, m_content.notesTo));
    // The spacer takes the height left over and so pushes the footer to the bottom of the page.
    // Its minimum of 8 is the 8 that bottomHeight() adds.
    children << spacer(8) << pageFooter(m_content.last);
    return vstack(children, 0, HAlign::leading);
}

NodePtr DocumentPage::draftWatermark() const
{
    TextStyle markStyle = style(54, PrintFont::black, watermarkRed());
    markStyle.wraps = false;
    return rotated(text(QStringLiteral("BROUILLON — SANS VALEUR"), markStyle), 35);
}

// The page count is a parameter, not read from m_pageCount, so that topHeight() can measure the
// header with or without the page counter before the number of pages is known.
NodePtr DocumentPage::header(int pageCount) const
{
    const QImage& logo = m_printed->logo;
    const NodePtr left
        = logo.isNull() ? WordmarkDrawing::node(24, m_printed->colors.ink) : image(logo, 180, 56, HAlign::leading);
    QString title;
    switch (document().kind()) {
    case DocumentKind::quote:
        title = QStringLiteral("DEVIS");
        break;
    case DocumentKind::invoice:
        title = QStringLiteral("FACTURE");
        break;
    case DocumentKind::credit:
        title = QStringLiteral("NOTE DE CRÉDIT");
        break;
    }
    TextStyle titleStyle = style(20, PrintFont::black, m_printed->accent);
    titleStyle.italic = true;
    TextStyle numberStyle = style(11, PrintFont::bold);
    numberStyle.design = PrintFont::Design::monospaced;
    // A draft shows "BROUILLON" where the number would be and, without an issue date, the current
    // date at the moment the page is built.
    QList<NodePtr> right{text(title, titleStyle),
        text(document().number().value_or(QStringLiteral("BROUILLON")), numberStyle),
        dateLine(QStringLiteral("Date"), document().issueDate().value_or(QDateTime::currentDateTime()))};
    if (document().kind() == DocumentKind::invoice && document().dueDate())
        right.append(dateLine(QStringLiteral("Échéance"), *document().dueDate()));
    if (document().kind() == DocumentKind::quote && document().validUntil())
        right.append(dateLine(QStringLiteral("Valable jusqu’au"), *document().validUntil()));
    if (document().serviceDate())
        right.append(dateLine(QStringLiteral("Prestation"), *document().serviceDate()));
    // The counter adds a line to the right-hand column and can make the header taller, leaving
    // less room for rows. That is why pages are laid out again with it once they turn out to be
    // more than one.
    if (pageCount >= 2)
        right.append(text(QStringLiteral("Page %1/%2").arg(m_page).arg(pageCount),
            style(8, PrintFont::regular, m_printed->colors.grey)));
    return hstack({left, spacer(), vstack(right, 3, HAlign::trailing)}, 8, VAlign::top);
}

NodePtr DocumentPage::dateLine(const QString& label, const QDateTime& date) const
{
    return hstack({text(label + QStringLiteral(" :"), style(9, PrintFont::regular, m_printed->colors.grey)),
                      text(headerDate(date), style(9))},
        4, VAlign::center);
}

NodePtr DocumentPage::parties() const
{
    const QString clientTitle
        = document().kind() == DocumentKind::credit ? QStringLiteral("CLIENT CRÉDITÉ") : QStringLiteral("CLIENT");
    return hstack({partyBlock(m_printed->seller, QStringLiteral("ÉMETTEUR"), false),
                      partyBlock(document().buyerInfo(), clientTitle, true)},
        20, VAlign::top);
}

NodePtr DocumentPage::partyBlock(const PartyInfo& party, const QString& title, bool boxed) const
{
    QList<NodePtr> rows{padding(text(title, style(7.5, PrintFont::heavy, m_printed->accent)), QMarginsF(0, 0, 0, 2))};
    // The company is the heading and the person's name follows on a line of its own. With a name
    // alone, the name is the heading and is not repeated below; with neither, a dash keeps the
    // heading line.
    const QString displayName
        = !party.company.isEmpty() ? party.company : (!party.name.isEmpty() ? party.name : QStringLiteral("—"));
    rows.append(text(displayName, style(10.5, PrintFont::bold)));
    if (!party.company.isEmpty() && !party.name.isEmpty())
        rows.append(text(party.name, style(9)));
    for (const QString& line : party.addressLines())
        rows.append(text(line, style(9)));
    if (!party.vatNumber.isEmpty())
        rows.append(text(QStringLiteral("TVA : ") + party.vatNumber, style(9, PrintFont::semibold)));
    if (!party.email.isEmpty())
        rows.append(text(party.email, style(8.5, PrintFont::regular, m_printed->colors.grey)));
    if (!party.phone.isEmpty())
        rows.append(text(party.phone, style(8.5, PrintFont::regular, m_printed->colors.grey)));
    // Stretched before the panel is put behind it, so that the panel fills its whole half of the
    // row and not just the width of the longest line.
    NodePtr block = fullWidth(vstack(rows, 2, HAlign::leading));
    if (boxed)
        block = background(padding(block, 10), panelFill, 6);
    return block;
}

NodePtr DocumentPage::references() const
{
    // The rows can stay empty, with neither vehicle nor related document. body() keeps both gaps
    // around the block even then, and topHeight() counts them likewise.
    QList<NodePtr> rows;
    if (!document().vehicleLabel().isEmpty())
        rows.append(text(QStringLiteral("Véhicule : ") + document().vehicleLabel(), style(9, PrintFont::semibold)));
    // What the related number refers to depends on the kind: a credit note names the invoice it
    // credits, with its date when known; any other kind names the quote it follows.
    if (document().relatedNumber()) {
        QString sentence;
        if (document().kind() == DocumentKind::credit) {
            sentence = QStringLiteral("Note de crédit relative à la facture ") + *document().relatedNumber();
            if (document().relatedDate())
                sentence += QStringLiteral(" du ") + longDate(*document().relatedDate());
            sentence += QLatin1Char('.');
        } else {
            sentence = QStringLiteral("Suivant notre devis ") + *document().relatedNumber() + QLatin1Char('.');
        }
        rows.append(text(sentence, style(9, PrintFont::semibold)));
    }
    return vstack(rows, 3, HAlign::leading);
}

NodePtr DocumentPage::tableHeader() const
{
    const TextStyle head = style(7.5, PrintFont::heavy, Qt::white);
    // The widths, spacing and padding are those of tableRow(), which is what keeps each title
    // above its column.
    const auto cell = [&](const QString& label, double width) {
        return frame(text(label, head), FrameStyle{.width = width, .alignment = HAlign::trailing});
    };
    const NodePtr row
        = hstack({fullWidth(text(QStringLiteral("DESCRIPTION"), head)), cell(QStringLiteral("QTÉ"), quantityWidth),
                     cell(QStringLiteral("PU HTVA"), unitWidth), cell(QStringLiteral("REMISE"), discountWidth),
                     cell(QStringLiteral("TVA"), vatWidth), cell(QStringLiteral("TOTAL HTVA"), totalWidth)},
            cellSpacing, VAlign::center);
    return background(padding(row, QMarginsF(rowPadH, rowPadV, rowPadH, rowPadV)), m_printed->colors.ink);
}

QString DocumentPage::descriptionPiece(const RowPiece& piece) const
{
    const QStringList& lines = m_printed->descriptionLines.at(piece.line);
    return lines.mid(piece.firstLine, piece.lastLine - piece.firstLine).join(QLatin1Char('\n'));
}

NodePtr DocumentPage::tableRow(const RowPiece& piece) const
{
    const DocumentLine& line = document().lines().at(piece.line);
    const TextStyle cellStyle = style(8.5);
    // A piece that continues a row from the page before has empty cells, but their frames keep
    // their width, so the description stays in its column and the amounts are printed once.
    const auto cell = [&](const QString& value, double width, const TextStyle& textStyle) {
        return frame(text(piece.withCells ? value : QString(), textStyle),
            FrameStyle{.width = width, .alignment = HAlign::trailing});
    };
    const QString vat = document().vatMode() == VatMode::standard ? Money::rate(line.vatRate) : QStringLiteral("—");
    // A discount of zero leaves the cell blank, while a VAT mode other than standard shows a dash
    // in the VAT column.
    const QString discount = line.discountPercent != 0 ? Money::rate(line.discountPercent) : QString();
    const NodePtr row = hstack({fullWidth(text(descriptionPiece(piece), cellStyle)),
                                   cell(NumericEntry::decimalText(line.quantity), quantityWidth, cellStyle),
                                   cell(Money::format(line.unitCents), unitWidth, cellStyle),
                                   cell(discount, discountWidth, cellStyle), cell(vat, vatWidth, cellStyle),
                                   cell(Money::format(line.netCents()), totalWidth, style(8.5, PrintFont::semibold))},
        cellSpacing, VAlign::top);
    const NodePtr hairline = rect(m_printed->colors.line, infinity, 0.5);
    return overlay(
        padding(row, QMarginsF(rowPadH, rowPadV, rowPadH, rowPadV)), hairline, HAlign::leading, VAlign::bottom);
}

NodePtr DocumentPage::continuation() const
{
    TextStyle more = style(8, PrintFont::regular, m_printed->colors.grey);
    more.italic = true;
    // The 6 above the text is part of the node, so continuationHeight() includes it. The text is
    // drawn on pages that are not the last one.
    return padding(
        fullWidth(text(QStringLiteral("Suite page suivante…"), more), HAlign::trailing), QMarginsF(0, 6, 0, 0));
}

NodePtr DocumentPage::totals() const
{
    // Worked out from the lines each time, so the figures printed here and the comparison in
    // payment() start from the same calculation.
    const DocumentTotals figures(document().lines(), document().vatMode());
    QList<NodePtr> rows{totalLine(QStringLiteral("Total HTVA"), Money::format(figures.netCents))};
    if (document().vatMode() == VatMode::standard) {
        for (const VatBreakdown& group : figures.breakdown)
            rows.append(totalLine(QStringLiteral("TVA ") + Money::rate(group.rate) + QStringLiteral(" sur ")
                    + Money::format(group.baseCents),
                Money::format(group.vatCents)));
    } else {
        // Outside the standard mode a single line of zero VAT replaces the lines per rate;
        // mentions() prints the reason when the mode has one.
        rows.append(totalLine(QStringLiteral("TVA"), Money::format(0)));
    }
    rows.append(rect(m_printed->colors.ink, 230, 1));
    const QString label = document().kind() == DocumentKind::credit ? QStringLiteral("TOTAL CRÉDITÉ TVAC")
                                                                    : QStringLiteral("TOTAL TVAC");
    TextStyle grand = style(14, PrintFont::black, m_printed->accent);
    grand.design = PrintFont::Design::monospaced;
    // The amount must not break over two lines; its frame has a minimum width, not a fixed one, so
    // a long amount widens it.
    grand.wraps = false;
    rows.append(hstack({text(label, style(10, PrintFont::heavy)),
                           frame(text(Money::format(figures.netCents + figures.vatCents()), grand),
                               FrameStyle{.minWidth = 90, .alignment = HAlign::trailing})},
        16, VAlign::center));
    // The leading spacer takes the free width and moves the block to the right edge.
    return hstack({spacer(), vstack(rows, 4, HAlign::trailing)}, 8, VAlign::center);
}

NodePtr DocumentPage::totalLine(const QString& label, const QString& value) const
{
    TextStyle valueStyle = style(9.5, PrintFont::semibold);
    valueStyle.design = PrintFont::Design::monospaced;
    valueStyle.wraps = false;
    // Values are right-aligned in frames at least 90 wide, so amounts end at the same edge and
    // short ones leave the labels ending at the same place too.
    return hstack({text(label, style(9, PrintFont::regular, m_printed->colors.grey)),
                      frame(text(value, valueStyle), FrameStyle{.minWidth = 90, .alignment = HAlign::trailing})},
        16, VAlign::center);
}

NodePtr DocumentPage::mentions() const
{
    QList<NodePtr> items;
    if (const QString mention = BillingOptions::vatMention(document().vatMode()); !mention.isEmpty())
        items.append(text(mention, style(8, PrintFont::semibold)));
    if (document().kind() == DocumentKind::credit && document().vatMode() == VatMode::standard)
        items.append(text(QStringLiteral("TVA à reverser à l’État dans la mesure où elle a été initialement déduite."),
            style(8, PrintFont::semibold)));
    if (document().kind() == DocumentKind::quote) {
        // A quote without an end date states 30 days instead.
        const QString until = document().validUntil() ? QStringLiteral("jusqu’au ") + longDate(*document().validUntil())
                                                      : QStringLiteral("30 jours");
        items.append(text(QStringLiteral("Devis valable ") + until
                + QStringLiteral(". Bon pour accord (date et "
                                 "signature) :"),
            style(8.5)));
        // The 26 above the rule is the empty space for the handwritten date and signature.
        items.append(padding(rect(m_printed->colors.line, 200, 0.8), QMarginsF(0, 26, 0, 0)));
    }
    return vstack(items, 3, HAlign::leading);
}

NodePtr DocumentPage::payment() const
{
    QList<NodePtr> details{text(QStringLiteral("PAIEMENT"), style(7.5, PrintFont::heavy, m_printed->accent))};
    const QString when = document().dueDate() ? QStringLiteral("avant le ") + longDate(*document().dueDate())
                                              : QStringLiteral("à réception");
    details.append(text(QStringLiteral("À régler ") + when + QStringLiteral(" par virement :"), style(9)));
    // After a payment or a credit note the payment code asks for less than the total: the page says what it asks.
    const DocumentTotals figures(document().lines(), document().vatMode());
    const qint64 due = document().dueCents();
    // The line appears only when the amounts differ: with a total of 12100 cents and 10000 due it
    // prints, with 12100 due it does not. The sum stops at the limit of the integer type instead
    // of overflowing.
    if (due != Rounding::saturatingAdd(figures.netCents, figures.vatCents()))
        details.append(text(QStringLiteral("Reste à payer : ") + Money::format(due), style(9, PrintFont::semibold)));
    // The BIC is printed only together with an IBAN, since it means nothing to the payer alone.
    if (!m_printed->seller.iban.isEmpty()) {
        QString bank = QStringLiteral("IBAN : ") + m_printed->seller.iban;
        if (!m_printed->seller.bic.isEmpty())
            bank += QStringLiteral("  ·  BIC : ") + m_printed->seller.bic;
        details.append(text(bank, style(9, PrintFont::semibold)));
    }
    if (document().structuredReference()) {
        TextStyle reference = style(9.5, PrintFont::bold);
        reference.design = PrintFont::Design::monospaced;
        details.append(text(QStringLiteral("Communication : ") + *document().structuredReference(), reference));
    }
    // The spacer pushes the payment code and the stamp to the right, away from the bank details.
    QList<NodePtr> children{vstack(details, 3, HAlign::leading), spacer()};
    // The code can be missing for two reasons, no payload for this document or no modules for the
    // payload; either way the rest of the block prints without it.
    if (const std::optional<QString> code = PaymentQR::payload(document()))
        if (const NodePtr square = paymentCode(*code, 78))
            children.append(vstack(
                {square,
                    text(QStringLiteral("Scannez pour payer"), style(6.5, PrintFont::regular, m_printed->colors.grey))},
                2, HAlign::center));
    if (document().status() == DocumentStatus::paid) {
        TextStyle stamp = style(18, PrintFont::black, stampGreen());
        stamp.wraps = false;
        children.append(rotated(
            border(padding(text(QStringLiteral("PAYÉE"), stamp), QMarginsF(10, 4, 10, 4)), stampGreen(), 2, 4), 8));
    }
    return background(padding(hstack(children, 16, VAlign::top), 10), panelFill, 6);
}

QStringList DocumentPage::notesLines() const
{
    return m_printed->notesLines;
}

NodePtr DocumentPage::notes(qsizetype from, qsizetype to) const
{
    // Each page's share of the notes is from up to but not including to, and brings its own 10 of
    // space above, as notesHeight() counts it.
    const QString shown = notesLines().mid(from, to - from).join(QLatin1Char('\n'));
    return padding(text(shown, style(8.5)), QMarginsF(0, 10, 0, 0));
}

// The paginator treats these blocks as one piece that is never split: they go whole onto one page.
// Their spacing sits inside the paddings, so closingHeight() needs no extra gap.
NodePtr DocumentPage::closingBlocks() const
{
    QList<NodePtr> blocks{padding(totals(), QMarginsF(0, 12, 0, 0)), padding(mentions(), QMarginsF(0, 10, 0, 0))};
    if (document().kind() == DocumentKind::invoice)
        blocks.append(padding(payment(), QMarginsF(0, 12, 0, 0)));
    return vstack(blocks, 0, HAlign::leading);
}

// The identity line wraps only between its parts, so that an e-mail address, an IBAN or a telephone number is read
// whole on one line; a part wider than the page still wraps inside.
QString DocumentPage::identityLines(const QStringList& parts, const TextStyle& style)
{
    const QString joint = QStringLiteral(" · ");
    // Breaking at infinite width gives the natural width of the text on one line; a text that
    // yields no line counts as 0.
    const auto widthOf = [&style](const QString& line) {
        return breakLines(line, style, std::numeric_limits<double>::infinity()).widths.value(0);
    };
    QStringList lines;
    for (const QString& part : parts) {
        // Fills each line as far as it goes. If 100 were available, with parts of 40, 45 and 30
        // and joints of 5, the first two would take 90, the third would make 125, and so it would
        // start a new line.
        if (!lines.isEmpty() && widthOf(lines.last() + joint + part) <= contentWidth)
            lines.last() += joint + part;
        else
            lines.append(part);
    }
    return lines.join(QLatin1Char('\n'));
}

NodePtr DocumentPage::pageFooter(bool last) const
{
    QList<NodePtr> rows;
    // A footerTo of zero or more means that the paginator has shared out the footer text line by
    // line, and this page shows its slice, possibly none. Otherwise the whole text goes on the
    // last page. Credit notes carry no footer text in either case.
    if (m_content.footerTo >= 0) {
        const QStringList shown = footerLines().mid(m_content.footerFrom, m_content.footerTo - m_content.footerFrom);
        if (!shown.isEmpty())
            rows.append(fullWidth(text(shown.join(QLatin1Char('\n')), footerStyle())));
    } else if (last && !m_printed->footer.isEmpty() && document().kind() != DocumentKind::credit) {
        rows.append(fullWidth(text(m_printed->footer, footerStyle())));
    }
    rows.append(rect(m_printed->accent, infinity, 1.2));
    QStringList parts{m_printed->seller.company.isEmpty() ? m_printed->seller.name : m_printed->seller.company,
        m_printed->seller.addressLines().join(QStringLiteral(", "))};
    if (!m_printed->seller.vatNumber.isEmpty())
        parts.append(QStringLiteral("TVA ") + m_printed->seller.vatNumber);
    if (!m_printed->seller.iban.isEmpty())
        parts.append(QStringLiteral("IBAN ") + m_printed->seller.iban);
    parts << m_printed->seller.email << m_printed->seller.phone;
    // Missing details are dropped before joining, or the line would show separators with nothing
    // between them.
    parts.removeAll(QString());
    TextStyle identity = style(7, PrintFont::regular, m_printed->colors.grey);
    // Two centrings are needed: this one for the lines within the text, the one of fullWidth for
    // the text within the page.
    identity.alignment = HAlign::center;
    rows.append(fullWidth(text(identityLines(parts, identity), identity), HAlign::center));
    return vstack(rows, 4, HAlign::center);
}

// The height above the first row. It repeats the 14 and 12 that body() puts around the references,
// so these numbers must change together, or rows would run into the footer.
double DocumentPage::topHeight(bool first, int pageCount) const
{
    double height = header(pageCount)->measure(contentWidth).height() + headerSpace;
    if (first)
        height += parties()->measure(contentWidth).height() + 14 + references()->measure(contentWidth).height() + 12;
    return height + tableHeader()->measure(contentWidth).height();
}

double DocumentPage::bottomHeight(bool last) const
{
    // Measured with last set, this includes the whole footer text as long as the page has no
    // footerTo, which is how the paginator learns whether that text needs pages of its own.
    return 8 + pageFooter(last)->measure(contentWidth).height();
}

TextStyle DocumentPage::footerStyle() const
{
    return style(7, PrintFont::regular, m_printed->colors.grey);
}

QStringList DocumentPage::footerLines() const
{
    // The same condition as in pageFooter(), so that no lines are handed out for a text that is
    // not printed.
    if (m_printed->footer.isEmpty() || document().kind() == DocumentKind::credit)
        return {};
    return breakLines(m_printed->footer, footerStyle(), contentWidth).lines;
}

// An empty text is enough to learn the line height, so the footer is not broken again for each
// count tried. Three lines of 9 take 3 * 9 + 4 = 31; none take 0, because pageFooter() then adds
// no row and no spacing.
double DocumentPage::footerHeight(qsizetype lines) const
{
    // The lines and the footer's spacing under them.
    return lines > 0 ? breakLines(QString(), footerStyle(), contentWidth).lineHeight * double(lines) + 4 : 0;
}

double DocumentPage::continuationHeight() const
{
    return continuation()->measure(contentWidth).height();
}

double DocumentPage::rowHeight(const RowPiece& piece) const
{
    // A row of one text line holds the cells' height too; each further line adds one line of the description.
    RowPiece one = piece;
    // The minimum keeps an empty piece empty instead of giving it a line it does not have.
    one.lastLine = std::min(piece.lastLine, piece.firstLine + 1);
    const double single = tableRow(one)->measure(contentWidth).height();
    const double more = double(std::max<qsizetype>(0, piece.lastLine - piece.firstLine - 1));
    return single + more * descriptionLineHeight();
}

double DocumentPage::descriptionLineHeight() const
{
    // The paginator divides the room left on a page by this to split a tall row, so it must match
    // the style and width of the description cell.
    return breakLines(QString(), style(8.5), descriptionWidth).lineHeight;
}

double DocumentPage::closingHeight() const
{
    return closingBlocks()->measure(contentWidth).height();
}

double DocumentPage::notesHeight(qsizetype lines) const
{
    // The 10 is the padding in notes(). Three lines of 11 take 43, and no lines take 0, since
    // body() then leaves the block out.
    return lines > 0 ? 10 + breakLines(QString(), style(8.5), contentWidth).lineHeight * double(lines) : 0;
}

QStringList DocumentPage::descriptionLines(qsizetype line) const
{
    // The index must be that of an existing document line; prepare stores one entry for each, in
    // the same order.
    return m_printed->descriptionLines.at(line);
}
