#include "PowerStat.h"

#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"

#include "model/JobSheetText.h"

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
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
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
    row->addStretch(1);
    m_gain = KitLabel::make(QString(), Fonts::font(14, Fonts::heavy, true), Theme::accent(), this);
    m_gain->setObjectName(QStringLiteral("gain"));
    row->addWidget(m_gain, 0, Qt::AlignBaseline);
    column->addLayout(row);
    setFigures(stock, tuned);
}

void PowerStat::setFigures(std::optional<qint64> stock, std::optional<qint64> tuned)
{
    m_stock->setText(JobSheetText::figure(stock));
    m_tuned->setText(JobSheetText::figure(tuned));
    const auto gain = JobSheetText::gain(stock, tuned, m_unit);
    m_gain->setText(gain.value_or(QString()));
    m_gain->setVisible(gain.has_value());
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
    return m_gain->isHidden() ? QString() : m_gain->text();
}
