#include "DocumentHeader.h"

#include "billing/DocumentActionsRow.h"
#include "billing/DocumentDatesRow.h"
#include "billing/DocumentEditorTexts.h"
#include "billing/DocumentRowContent.h"
#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/SectionTitle.h"
#include "kit/Theme.h"
#include "model/BillingDocument.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

DocumentHeader::DocumentHeader(std::shared_ptr<BillingDocument> document, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_document(std::move(document))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    auto* top = new QHBoxLayout;
    auto* identity = new QVBoxLayout;
    identity->setSpacing(6);
    const DocumentKind kind = m_document->kind();
    identity->addWidget(new SectionTitle(DocumentEditorTexts::title(kind), DocumentRowContent::symbolOf(kind), this));
    m_number = KitLabel::make(QString(), Fonts::font(30, QFont::Black), Qt::white, this);
    m_number->setObjectName(QStringLiteral("number"));
    m_number->setTextInteractionFlags(Qt::TextSelectableByMouse);
    identity->addWidget(m_number);
    top->addLayout(identity);
    top->addSpacing(16);
    top->addStretch(1);
    m_actions = new DocumentActionsRow(this);
    m_actions->setObjectName(QStringLiteral("actions"));
    top->addWidget(m_actions, 0, Qt::AlignTop);
    column->addLayout(top);

    m_dates = new DocumentDatesRow(m_document, clock, this);
    m_dates->setObjectName(QStringLiteral("datesRow"));
    column->addWidget(m_dates);
    refresh();
}

void DocumentHeader::refresh()
{
    const bool numbered = m_document->number().has_value();
    m_number->setText(DocumentEditorTexts::numberText(*m_document));
    QFont font = Fonts::font(30, QFont::Black, !numbered);
    if (numbered) {
        font.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
        font.setStyleHint(QFont::Monospace);
    }
    m_number->setFont(font);
    KitLabel::setColor(m_number, numbered ? QColor(Qt::white) : Theme::textMuted());
    m_dates->refresh();
}
