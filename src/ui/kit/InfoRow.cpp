#include "InfoRow.h"

#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

InfoRow::InfoRow(const QString& label, const QString& value, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(KitLabel::make(label.toUpper(), Fonts::font(10, Fonts::semibold), Theme::textMuted(), this));
    m_value = KitLabel::make(QString(), font(), Qt::white, this);
    m_value->setObjectName(QStringLiteral("value"));
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_value);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setValue(value);
}

void InfoRow::setValue(const QString& value)
{
    // Only a value with no characters at all counts as missing; blanks are shown as they are.
    const bool missing = value.isEmpty();
    m_value->setText(missing ? QStringLiteral("—") : value);
    KitLabel::setColor(m_value, missing ? Theme::textMuted() : QColor(Qt::white));
}
