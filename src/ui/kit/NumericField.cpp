#include "NumericField.h"

#include "kit/EditingFocus.h"

#include <QLineEdit>
#include <QShowEvent>

NumericField::NumericField(const QString& title, QWidget* parent) : QWidget(parent), m_line(new QLineEdit(this))
{
    m_line->setObjectName(QStringLiteral("text"));
    m_line->setPlaceholderText(title);
    m_line->installEventFilter(this);
    connect(m_line, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A text the field writes itself is read back only when it reads as what it shows: a value that typing
        // could not give (a negative number, an integer of more than nine digits) is shown without being changed.
        if (m_rewriting && reformatted(text) != text)
            return;
        read(text);
    });
    // Return ends the typing as leaving the field does: the text shows the value as the field writes it.
    connect(m_line, &QLineEdit::returnPressed, this, &NumericField::rewriteText);
}

void NumericField::boundValueChanged()
{
    if (!m_focused)
        rewriteText();
}

void NumericField::rewriteText()
{
    m_rewriting = true;
    m_line->setText(formattedValue());
    m_rewriting = false;
    startsFromValue();
}

bool NumericField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_line) {
        const EditingFocus::Change change = EditingFocus::of(*event);
        // A key typed into the line is the user's typing too, even before the window has handed it the focus: the
        // text is not rewritten under it.
        if (change == EditingFocus::Change::begins || event->type() == QEvent::KeyPress) {
            if (!m_focused)
                startsFromValue();
            m_focused = true;
        } else if (change == EditingFocus::Change::ends) {
            m_focused = false;
            rewriteText();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NumericField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        rewriteText();
}
