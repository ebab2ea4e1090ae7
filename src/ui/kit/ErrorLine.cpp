/*
 * Keeps a symbol and a wrapped label in one row, shown or hidden by whether setMessage() gets a
 * value.
 */
#include "ErrorLine.h"

#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>

ErrorLine::ErrorLine(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(
        new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), Theme::linkError, 11, this), 0, Qt::AlignTop);
    m_text = KitLabel::make(QString(), Fonts::font(11, Fonts::semibold), Theme::linkError(), this);
    m_text->setObjectName(QStringLiteral("errorMessage"));
    m_text->setWordWrap(true);
    // Wrapping would let the text grow downwards without end; with a line spacing of 14, this
    // stops it at 28.
    m_text->setMaximumHeight(2 * QFontMetrics(m_text->font()).lineSpacing());
    row->addWidget(m_text, 1);
    hide();
}

void ErrorLine::setMessage(const std::optional<QString>& message)
{
    m_text->setText(message.value_or(QString()));
    // An empty text still counts as a message; a missing one hides the row.
    setVisible(message.has_value());
}
