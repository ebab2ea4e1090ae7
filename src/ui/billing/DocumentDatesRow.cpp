/*
 * Lays out a status badge followed by short dated texts, whose content and tone come from
 * DocumentEditorTexts. Labels are kept in a pool that grows to the largest number of texts needed
 * so far; refresh rewrites those in use and hides the others.
 */
#include "DocumentDatesRow.h"

#include "billing/DocumentStatusBadge.h"
#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"
#include "platform/Clock.h"

#include <QHBoxLayout>
#include <QLabel>

DocumentDatesRow::DocumentDatesRow(std::shared_ptr<BillingDocument> document, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_document(std::move(document)), m_clock(clock), m_layout(new QHBoxLayout(this)),
      m_badge(new DocumentStatusBadge(m_document, clock, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_badge->setObjectName(QStringLiteral("statusBadge"));
    m_layout->addWidget(m_badge, 0, Qt::AlignVCenter);
    m_layout->addStretch(1);
    refresh();
}

QColor DocumentDatesRow::colour(DocumentEditorTexts::Tone tone)
{
    switch (tone) {
    case DocumentEditorTexts::Tone::secondary:
        return Theme::textSecondary();
    case DocumentEditorTexts::Tone::overdue:
        // Late dates take their colour from the badge, so the two match.
        return DocumentStatusBadge::colour(DocumentBadge::Colour::overdue);
    case DocumentEditorTexts::Tone::accent:
        return Theme::accent();
    }
    return Theme::textSecondary();
}

void DocumentDatesRow::refresh()
{
    m_badge->refresh();
    const QList<DocumentEditorTexts::DatePiece> pieces = DocumentEditorTexts::datesRow(*m_document, m_clock.now());
    while (m_pieces.size() < pieces.size()) {
        QLabel* label = KitLabel::make(QString(), Fonts::font(11), Theme::textSecondary(), this);
        // The last layout item is the stretch, and new labels go just before it. With badge and
        // stretch the count is 2 and the first label enters at 1; the next one enters at 2.
        m_layout->insertWidget(m_layout->count() - 1, label);
        m_pieces.append(label);
    }
    for (qsizetype index = 0; index < m_pieces.size(); ++index) {
        QLabel* label = m_pieces[index];
        const bool used = index < pieces.size();
        label->setVisible(used);
        if (used) {
            label->setText(pieces[index].text);
            KitLabel::setColor(label, colour(pieces[index].tone));
        }
    }
}

QStringList DocumentDatesRow::texts() const
{
    QStringList shown;
    for (const QLabel* label : m_pieces) {
        // isHidden reports the label's own state, so the texts can be read even while the window
        // is not on screen.
        if (!label->isHidden())
            shown.append(label->text());
    }
    return shown;
}
