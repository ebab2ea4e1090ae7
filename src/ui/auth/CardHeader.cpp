/*
 * Stacks the section title, the card's title and its subtitle in one column without outer margins,
 * so that the card around it decides the spacing.
 */
#include "CardHeader.h"

#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/SectionTitle.h"
#include "kit/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

CardHeader::CardHeader(const QString& title, const QString& subtitle, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SectionTitle(QStringLiteral("Espace pro"), QString(), this));

    QFont titleFont = Fonts::font(28, QFont::Black, true);
    // The capitals belong to the font and not to the text: a title "Connexion" is drawn as
    // "CONNEXION", while title() still returns "Connexion".
    titleFont.setCapitalization(QFont::AllUppercase);
    m_title = KitLabel::make(title, titleFont, Qt::white, this);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_title->setWordWrap(true);
    layout->addWidget(m_title);

    m_subtitle = KitLabel::make(subtitle, Fonts::font(13), Theme::textSecondary(), this);
    m_subtitle->setObjectName(QStringLiteral("cardSubtitle"));
    m_subtitle->setWordWrap(true);
    layout->addWidget(m_subtitle);
}

QString CardHeader::title() const
{
    return m_title->text();
}

QString CardHeader::subtitle() const
{
    return m_subtitle->text();
}
