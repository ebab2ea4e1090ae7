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
    // A value is read whole: one too long for its place goes on to further lines.
    m_value->setWordWrap(true);
    layout->addWidget(m_value);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setValue(value);
}

// At its ideal width the value stands on its lines unbroken; a wrapping label's own hint would break a longer value
// early.
QSize InfoRow::sizeHint() const
{
    const QSize hint = QWidget::sizeHint();
    const QMargins margins = contentsMargins() + m_value->contentsMargins();
    const int value = m_value->fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), 0, m_value->text()).width() + 1
        + margins.left() + margins.right() + 2 * m_value->margin();
    const int width = qMax(hint.width(), value);
    return QSize(width, hasHeightForWidth() ? heightForWidth(width) : hint.height());
}

void InfoRow::setValue(const QString& value)
{
    // Only a value with no characters at all counts as missing; blanks are shown as they are.
    const bool missing = value.isEmpty();
    m_value->setText(missing ? QStringLiteral("—") : value);
    KitLabel::setColor(m_value, missing ? Theme::textMuted() : QColor(Qt::white));
    updateGeometry();
}
