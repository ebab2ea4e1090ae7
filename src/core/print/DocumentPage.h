#pragma once

#include "DisplayList.h"
#include "Layout.h"

#include "model/BillingDocument.h"
#include "model/PartyInfo.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

// One page of a quote, invoice or credit note: the header, on the first page the parties and references, the line
// table with the page's rows, on the closing page the totals, mentions, payment panel and notes, and the footer.
// What a page holds is decided by DocumentPDF's pagination; the page draws it with the branding of the moment.
class DocumentPage {
public:
    struct Colors {
        QColor ink;
        QColor grey;
        QColor line;
    };

    // Part of one document line: its cells and the description's text lines [firstLine, lastLine), or the rest of
    // a description that continues from the page before (cells left empty).
    struct RowPiece {
        qsizetype line = 0;
        qsizetype firstLine = 0;
        qsizetype lastLine = 0;
        bool withCells = true;
    };

    // What one page holds.
    struct Content {
        bool first = false;
        QList<RowPiece> rows;
        bool closing = false; // totals, mentions and payment panel
        qsizetype notesFrom = 0; // the notes' text lines shown here
        qsizetype notesTo = 0;
        bool last = false;
        // The footer text's lines shown here, for a footer taller than a page; -1: the whole footer on the last
        // page.
        qsizetype footerFrom = 0;
        qsizetype footerTo = -1;
    };

    // What every page of one document shares, fixed when the pages are made: a page may be drawn on another thread
    // while the document, its client, the logo or the accent change. The descriptions and the notes are broken into
    // lines once, for the pagination and the drawing alike.
    struct Printed {
        std::shared_ptr<const BillingDocument> document;
        PartyInfo seller;
        QString footer;
        Colors colors;
        QImage logo;
        QColor accent;
        QList<QStringList> descriptionLines;
        QStringList notesLines;
    };
    // The document is read here and not after: give a detached copy when the pages may be drawn on another thread.
    static std::shared_ptr<const Printed> prepare(
        std::shared_ptr<const BillingDocument> document, PartyInfo seller, QString footer, Colors colors);

    DocumentPage(std::shared_ptr<const Printed> printed, Content content, int page, int pageCount);

    DisplayList draw(const QSizeF& size) const;

    // What pagination measures, at the content width of an A4 page.
    static constexpr double contentWidth = 595 - 2 * 40;
    static constexpr double contentHeight = 842 - 2 * 34;
    // Heights of the parts around the rows; pageCount decides whether the header shows a counter.
    double topHeight(bool first, int pageCount) const;
    double bottomHeight(bool last) const;
    double continuationHeight() const;
    // The height of a row with the piece's text lines, without laying out the text again.
    double rowHeight(const RowPiece& piece) const;
    // What one more text line of a description adds to its row.
    double descriptionLineHeight() const;
    double closingHeight() const;
    double notesHeight(qsizetype lines) const;
    // The height the footer text adds above the footer's rule when that many of its lines are shown.
    double footerHeight(qsizetype lines) const;
    // The text lines a line's description and the notes break into.
    QStringList descriptionLines(qsizetype line) const;
    QStringList notesLines() const;
    // The footer text's lines; none on a credit note, which prints no footer text.
    QStringList footerLines() const;

private:
    Layout::NodePtr body() const;
    Layout::NodePtr draftWatermark() const;
    Layout::NodePtr header(int pageCount) const;
    Layout::NodePtr dateLine(const QString& label, const QDateTime& date) const;
    Layout::NodePtr parties() const;
    Layout::NodePtr partyBlock(const PartyInfo& party, const QString& title, bool boxed) const;
    Layout::NodePtr references() const;
    Layout::NodePtr tableHeader() const;
    Layout::NodePtr tableRow(const RowPiece& piece) const;
    Layout::NodePtr continuation() const;
    Layout::NodePtr totals() const;
    Layout::NodePtr totalLine(const QString& label, const QString& value) const;
    Layout::NodePtr mentions() const;
    Layout::NodePtr payment() const;
    Layout::NodePtr notes(qsizetype from, qsizetype to) const;
    Layout::NodePtr pageFooter(bool last) const;
    static QString identityLines(const QStringList& parts, const Layout::TextStyle& style);
    Layout::NodePtr closingBlocks() const;

    static Layout::TextStyle style(
        const Colors& colors, double size, QFont::Weight weight = PrintFont::regular, const QColor& color = {});
    Layout::TextStyle style(double size, QFont::Weight weight = PrintFont::regular, const QColor& color = {}) const;
    Layout::TextStyle footerStyle() const;
    QString descriptionPiece(const RowPiece& piece) const;
    const BillingDocument& document() const { return *m_printed->document; }

    std::shared_ptr<const Printed> m_printed;
    Content m_content;
    int m_page;
    int m_pageCount;
};
