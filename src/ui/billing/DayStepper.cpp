#include "DayStepper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

DayStepper::DayStepper(const QString& prefix, Binding<qint64> value, Range range, QWidget* parent)
    : QWidget(parent), m_prefix(prefix), m_value(std::move(value)), m_range(range)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_down = new QToolButton(this);
    m_down->setText(QStringLiteral("−"));
    m_down->setObjectName(QStringLiteral("stepDown"));
    m_down->setAccessibleName(QStringLiteral("Un jour de moins"));
    m_up = new QToolButton(this);
    m_up->setText(QStringLiteral("+"));
    m_up->setObjectName(QStringLiteral("stepUp"));
    m_up->setAccessibleName(QStringLiteral("Un jour de plus"));
    row->addWidget(m_label, 1);
    row->addWidget(m_down);
    row->addWidget(m_up);
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    refresh();
}

QString DayStepper::labelText() const
{
    return m_label->text();
}

void DayStepper::refresh()
{
    const qint64 value = m_value.get();
    m_label->setText(m_prefix + QString::number(value) + QStringLiteral(" jours"));
    m_down->setEnabled(value > m_range.minimum);
    m_up->setEnabled(value < m_range.maximum);
}

void DayStepper::step(int direction)
{
    const qint64 value = m_value.get();
    if ((direction < 0 && value <= m_range.minimum) || (direction > 0 && value >= m_range.maximum))
        return;
    m_value.set(std::clamp(value + direction * m_range.step, m_range.minimum, m_range.maximum));
    refresh();
    emit stepped();
}
