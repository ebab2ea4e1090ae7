/*
 * Shows the rows that DocumentTotalsRows computes from the document, in a card pushed to the
 * right. refresh() takes the cheapest of three paths: nothing when the rows are equal, new texts
 * in the existing labels when the shape is the same, otherwise a new grid. The second path relies
 * on m_labels and m_amounts being in the order of the rows, upper then lower, which addRow()
 * produces by appending.
 */
#include "DocumentTotalsCard.h"

#include "kit/CardModifier.h"
#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"
#include "model/BillingDocument.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

DocumentTotalsCard::DocumentTotalsCard(std::shared_ptr<BillingDocument> document, QWidget* parent)
    : QWidget(parent), m_document(std::move(document)), m_content(new QWidget)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(card(m_content, 16));
    new QVBoxLayout(m_content);
    m_content->layout()->setContentsMargins(0, 0, 0, 0);
    refresh();
}

void DocumentTotalsCard::addRow(QGridLayout* grid, int row, const DocumentTotalsRows::Row& content)
{
    QLabel* label = content.strong ? KitLabel::make(content.label, Fonts::font(13, Fonts::heavy), Qt::white, m_content)
                                   : KitLabel::make(content.label, Fonts::font(12), Theme::textSecondary(), m_content);
    QLabel* amount = content.strong
        ? KitLabel::make(content.amount, Fonts::monospaced(18, QFont::Black), Theme::accent(), m_content)
        : KitLabel::make(content.amount, Fonts::monospaced(12, Fonts::semibold), Qt::white, m_content);
    label->setObjectName(QStringLiteral("totalLabel"));
    amount->setObjectName(QStringLiteral("totalAmount"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->setMinimumWidth(110);
    // Adding the labels to the grid moves them from m_content to the grid's own widget, so
    // deleting that widget deletes them too.
    grid->addWidget(label, row, 0);
    grid->addWidget(amount, row, 1);
    m_labels.append(label);
    m_amounts.append(amount);
}

namespace {

// The rows have the same styles and mention: only texts differ, and the labels shown take the new ones.
bool sameShape(const DocumentTotalsRows& a, const DocumentTotalsRows& b)
{
    // The four-iterator std::equal also compares lengths: rows that are plain, plain, strong do
    // not match plain, strong.
    const auto sameRows = [](const QList<DocumentTotalsRows::Row>& x, const QList<DocumentTotalsRows::Row>& y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(),
            [](const auto& one, const auto& other) { return one.strong == other.strong; });
    };
    // The mention is compared by its whole text, not just its presence: its label is not kept, so
    // a new wording can only appear by building the grid again.
    return a.mention == b.mention && sameRows(a.upper, b.upper) && sameRows(a.lower, b.lower);
}

} // namespace

void DocumentTotalsCard::refresh()
{
    const DocumentTotalsRows rows = DocumentTotalsRows::of(*m_document);
    // The count matters on the first call: the column is still empty, so equal rows alone must not
    // end the refresh.
    if (rows == m_shown && m_content->layout()->count() > 0)
        return;
    // The size check protects the indexing below: two upper rows and one lower row need three kept
    // labels, at indexes 0 to 2.
    if (sameShape(rows, m_shown) && m_amounts.size() == rows.upper.size() + rows.lower.size()) {
        qsizetype index = 0;
        for (const QList<DocumentTotalsRows::Row>* part : {&rows.upper, &rows.lower}) {
            for (const DocumentTotalsRows::Row& row : *part) {
                m_labels[index]->setText(row.label);
                m_amounts[index++]->setText(row.amount);
            }
        }
        m_shown = rows;
        return;
    }
    m_shown = rows;
    // Both lists hold plain pointers to labels that are deleted with the old grid just below, so
    // they are emptied first.
    m_labels.clear();
    m_amounts.clear();
    auto* column = static_cast<QVBoxLayout*>(m_content->layout());
    // takeAt() gives the item to the caller, and deleting a layout item does not delete its
    // widget; hence the two deletions.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (item->widget())
            delete item->widget();
        delete item;
    }
    auto* body = new QWidget(m_content);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(6);
    // One counter runs through the whole grid. With two upper rows and a mention, the mention is
    // at 2, the divider at 3 and the lower rows start at 4; without a mention the divider is at 2.
    int row = 0;
    for (const DocumentTotalsRows::Row& content : rows.upper)
        addRow(grid, row++, content);
    if (rows.mention) {
        QLabel* mention = KitLabel::make(*rows.mention, Fonts::font(10), Theme::textMuted(), body);
        mention->setObjectName(QStringLiteral("vatMention"));
        mention->setWordWrap(true);
        mention->setMaximumWidth(320);
        mention->setAlignment(Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(mention, row++, 0, 1, 2, Qt::AlignRight);
    }
    auto* divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedWidth(320);
    grid->addWidget(divider, row++, 0, 1, 2, Qt::AlignRight);
    for (const DocumentTotalsRows::Row& content : rows.lower)
        addRow(grid, row++, content);
    column->addWidget(body);
}
