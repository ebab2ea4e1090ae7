/*
 * Stacks a symbol, a value and a title in the content layout of a card. The constructor builds all
 * three and keeps pointers only to the value and the title, which the setters change in place.
 */
#include "StatCard.h"

#include "kit/FittedText.h"
#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

StatCard::StatCard(const QString& title, const QString& value, const QString& systemImage, bool accent, QWidget* parent)
    : CardModifier(16, parent)
{
    contentLayout()->setSpacing(10);

    auto* symbolRow = new QHBoxLayout;
    symbolRow->setContentsMargins(0, 0, 0, 0);
    symbolRow->addWidget(new SymbolView(systemImage, &Theme::accent, 14, this));
    symbolRow->addStretch();
    contentLayout()->addLayout(symbolRow);

    // The accent is read inside the lambda, so each call gives the theme's current one rather than
    // that of construction.
    auto valueColor = [accent] { return accent ? Theme::accent() : QColor(Qt::white); };
    m_value = new FittedText(value, Fonts::font(26, QFont::Black, true), 0.6, valueColor, this);
    m_value->setObjectName(QStringLiteral("value"));
    contentLayout()->addWidget(m_value);

    m_title = KitLabel::make(title.toUpper(), Fonts::font(10, Fonts::semibold), Theme::textSecondary(), this);
    // A narrow card reads its title over two lines rather than cut short.
    m_title->setWordWrap(true);
    contentLayout()->addWidget(m_title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void StatCard::setValue(const QString& value)
{
    m_value->setText(value);
}

void StatCard::setTitle(const QString& title)
{
    // The label holds the upper-cased text, so the comparison needs it too: "Total" against
    // "TOTAL" would count as a change.
    const QString shown = title.toUpper();
    if (shown != m_title->text())
        m_title->setText(shown);
}
