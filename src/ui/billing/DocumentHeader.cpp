/*
 * Builds the top strip of the editor once, then only updates it in place. The constructor lays out
 * the title, the number label, the workflow buttons and the dates row, and ends with refresh(),
 * which gives the still empty label its text. Later calls to refresh() read the shared document
 * again and pass on to the dates row; the workflow buttons are left alone there and are reached
 * through actionsRow().
 */
#include "DocumentHeader.h"

#include "billing/DocumentActionsRow.h"
#include "billing/DocumentDatesRow.h"
#include "billing/DocumentEditorTexts.h"
#include "billing/DocumentRowContent.h"
#include "kit/FlowLayout.h"
#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/SectionTitle.h"
#include "kit/Theme.h"
#include "model/BillingDocument.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

DocumentHeader::DocumentHeader(std::shared_ptr<BillingDocument> document, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_document(std::move(document))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    // The title and number, and the workflow buttons at the right; under them when the pane is too narrow.
    auto* top = new QWidget(this);
    auto* flow = new FlowLayout(top, 16, 12);
    auto* identityBox = new QWidget(top);
    auto* identity = new QVBoxLayout(identityBox);
    identity->setContentsMargins(0, 0, 0, 0);
    identity->setSpacing(6);
    // Read once: refresh() does not revisit the title or its symbol, only the number.
    const DocumentKind kind = m_document->kind();
    identity->addWidget(
        new SectionTitle(DocumentEditorTexts::title(kind), DocumentRowContent::symbolOf(kind), identityBox));
    m_number = KitLabel::make(QString(), Fonts::font(30, QFont::Black), Qt::white, identityBox);
    m_number->setObjectName(QStringLiteral("number"));
    m_number->setTextInteractionFlags(Qt::TextSelectableByMouse);
    identity->addWidget(m_number);
    flow->addWidget(identityBox);
    m_actions = new DocumentActionsRow(top);
    m_actions->setObjectName(QStringLiteral("actions"));
    flow->addWidget(m_actions, Qt::AlignRight);
    // The strip grows taller when the buttons wrap under the number, so its height has to be
    // worked out from its width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    top->setSizePolicy(policy);
    column->addWidget(top);

    m_dates = new DocumentDatesRow(m_document, clock, this);
    m_dates->setObjectName(QStringLiteral("datesRow"));
    column->addWidget(m_dates);
    refresh();
}

void DocumentHeader::refresh()
{
    const bool numbered = m_document->number().has_value();
    m_number->setText(DocumentEditorTexts::numberText(*m_document));
    // Font and colour are both set again on each refresh, because the same label passes from draft
    // to numbered while the editor stays open.
    m_number->setFont(numbered ? Fonts::monospaced(30, QFont::Black) : Fonts::font(30, QFont::Black, true));
    KitLabel::setColor(m_number, numbered ? QColor(Qt::white) : Theme::textMuted());
    m_dates->refresh();
}
