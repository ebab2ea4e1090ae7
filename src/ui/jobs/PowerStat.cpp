/*
 * Builds one card, a title over a wrapping line of two figures and their gain, and refills it on
 * demand. The constructor creates the figure labels empty and then hands the values to setFigures,
 * the one place where the figures and the gain are written, so a later update takes the same path.
 * The text getters read the labels back, as no separate copy of the values is held.
 */
#include "PowerStat.h"

#include "kit/FlowLayout.h"
#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"

#include "queries/JobPageText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PowerStat::PowerStat(const QString& title, const QString& unit, std::optional<qint64> stock,
    std::optional<qint64> tuned, QWidget* parent)
    : CardModifier(16, parent), m_unit(unit)
{
    setObjectName(QStringLiteral("powerStat"));
    auto* column = contentLayout();
    column->setSpacing(8);
    column->addWidget(KitLabel::make(title.toUpper(), Fonts::font(10, Fonts::semibold), Theme::textSecondary(), this));
    // The figures and the gain share a line while the card is wide enough for both whole; the gain goes under the
    // figures rather than be cut.
    auto* line = new QWidget(this);
    auto* flow = new FlowLayout(line, 10, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* figures = new QWidget(line);
    auto* row = new QHBoxLayout(figures);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    flow->addWidget(figures);
    m_stock = KitLabel::make(QString(), Fonts::font(22, QFont::Bold), Theme::textSecondary(), this);
    m_stock->setObjectName(QStringLiteral("stockFigure"));
    row->addWidget(m_stock, 0, Qt::AlignBaseline);
    auto* arrow = new QLabel(this);
    arrow->setPixmap(Icons::icon(u"arrow.right", Theme::textMuted(), 14).pixmap(14, 14));
    row->addWidget(arrow, 0, Qt::AlignVCenter);
    m_tuned = KitLabel::make(QString(), Fonts::font(30, QFont::Black, true), Qt::white, this);
    m_tuned->setObjectName(QStringLiteral("tunedFigure"));
    row->addWidget(m_tuned, 0, Qt::AlignBaseline);
    row->addWidget(KitLabel::make(unit, Fonts::font(13), Theme::textSecondary(), this), 0, Qt::AlignBaseline);
    // The gain is a child of the line, not of the figures' widget: as an item of its own in the
    // flow it can wrap while the figures stay together.
    m_gain = KitLabel::make(QString(), Fonts::font(14, Fonts::heavy, true), Theme::accent(), line);
    m_gain->setObjectName(QStringLiteral("gain"));
    // Level with the figures' foot when beside them.
    m_gain->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    flow->addWidget(m_gain, Qt::AlignRight);
    column->addWidget(line);
    setFigures(stock, tuned);
}

void PowerStat::setFigures(std::optional<qint64> stock, std::optional<qint64> tuned)
{
    m_stock->setText(JobPageText::figure(stock));
    m_tuned->setText(JobPageText::figure(tuned));
    const auto gain = JobPageText::gain(stock, tuned, m_unit);
    m_gain->setText(gain.value_or(QString()));
    m_gain->setVisible(gain.has_value());
    // Nearly as tall as the tuned figure, so that the bottom alignment has room to lower the
    // smaller text: a hint of 36 gives a minimum of 32.
    m_gain->setMinimumHeight(m_tuned->sizeHint().height() - 4);
    KitLabel::setColor(m_gain, Theme::accent());
}

QString PowerStat::stockText() const
{
    return m_stock->text();
}

QString PowerStat::tunedText() const
{
    return m_tuned->text();
}

QString PowerStat::gainText() const
{
    // isHidden tells whether the label itself was hidden, so the gain can be read before the card
    // is on the screen; isVisible would be false until then.
    return m_gain->isHidden() ? QString() : m_gain->text();
}
