/*
 * Shows a day count held elsewhere and moves it by a fixed step. The value is read through the
 * binding at each refresh and each step, never cached, so a change made outside shows only after
 * refresh is called. A step writes the new value, refreshes the label and buttons, then emits the
 * signal.
 */
#include "DayStepper.h"

#include "platform/LocaleFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace {

// What a step changes and by how much ("Validité des devis : 5 jours de plus"): a page holding two steppers has its
// buttons told apart.
QString stepName(const QString& prefix, qint64 step, const QString& direction)
{
    // A prefix such as "Délai : " becomes "Délai", so the colon added below isn't doubled.
    QString subject = prefix.trimmed();
    if (subject.endsWith(u':'))
        subject = subject.chopped(1).trimmed();
    const QString days = step == 1
        ? QStringLiteral("un jour")
        : LocaleFormat::wholeNumber(step, LocaleFormat::Grouping::locale) + QStringLiteral(" jours");
    return subject + QStringLiteral(" : ") + days + u' ' + direction;
}

} // namespace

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
    m_down->setAccessibleName(stepName(prefix, range.step, QStringLiteral("de moins")));
    m_up = new QToolButton(this);
    m_up->setText(QStringLiteral("+"));
    m_up->setObjectName(QStringLiteral("stepUp"));
    m_up->setAccessibleName(stepName(prefix, range.step, QStringLiteral("de plus")));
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
    m_label->setText(
        m_prefix + LocaleFormat::wholeNumber(value, LocaleFormat::Grouping::locale) + QStringLiteral(" jours"));
    // A stored value beyond a bound leaves only the button leading back: at 120 with a maximum of
    // 90, minus works and plus doesn't.
    m_down->setEnabled(value > m_range.minimum);
    m_up->setEnabled(value < m_range.maximum);
}

void DayStepper::step(int direction)
{
    const qint64 value = m_value.get();
    // Needed besides the disabled buttons, as the value may have changed since the last refresh.
    // Without it, stepping down from 3 with a minimum of 5 would clamp up to 5.
    if ((direction < 0 && value <= m_range.minimum) || (direction > 0 && value >= m_range.maximum))
        return;
    // With a maximum of 90 and a step of 5, 88 goes up to 90, not 93. The minimum must not exceed
    // the maximum, or std::clamp is undefined.
    m_value.set(std::clamp(value + direction * m_range.step, m_range.minimum, m_range.maximum));
    refresh();
    emit stepped();
}
