#include "BoundField.h"

#include "kit/EditingFocus.h"
#include "platform/TextMerge.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>

BoundField::BoundField(QWidget* control) : QObject(control), m_control(control)
{
    control->installEventFilter(this);
}

BoundField* BoundField::text(QLineEdit* edit, Binding<QString> value)
{
    auto* field = new BoundField(edit);
    field->bindText(
        std::move(value), [edit] { return edit->text(); },
        [edit](const QString& text) {
            const int cursor = edit->cursorPosition();
            edit->setText(text);
            edit->setCursorPosition(std::min(cursor, int(text.size())));
        });
    connect(edit, &QLineEdit::textChanged, field, &BoundField::write);
    return field;
}

BoundField* BoundField::text(QPlainTextEdit* edit, Binding<QString> value)
{
    auto* field = new BoundField(edit);
    field->bindText(
        std::move(value), [edit] { return edit->toPlainText(); },
        [edit](const QString& text) {
            // The reader keeps his place in a long text that changes elsewhere.
            const int cursor = edit->textCursor().position();
            const int scrolled = edit->verticalScrollBar()->value();
            edit->setPlainText(text);
            QTextCursor kept = edit->textCursor();
            kept.setPosition(std::min(cursor, int(edit->document()->characterCount()) - 1));
            edit->setTextCursor(kept);
            edit->verticalScrollBar()->setValue(scrolled);
        });
    connect(edit, &QPlainTextEdit::textChanged, field, &BoundField::write);
    return field;
}

BoundField* BoundField::control(QWidget* widget, std::function<bool()> inStep, std::function<void()> show)
{
    auto* field = new BoundField(widget);
    field->m_inStep = std::move(inStep);
    field->m_show = std::move(show);
    return field;
}

void BoundField::bindText(
    Binding<QString> value, std::function<QString()> shown, std::function<void(const QString&)> put)
{
    m_value = std::move(value);
    m_shownText = std::move(shown);
    m_inStep = [this] { return m_shownText() == m_value.get(); };
    m_show = [this, put = std::move(put)] {
        m_lastText = m_value.get();
        put(m_lastText);
    };
    m_showing = true;
    m_show();
    m_showing = false;
}

bool BoundField::isEditing() const
{
    if (!m_focused || !m_control->isEnabled())
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(m_control))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(m_control))
        return !text->isReadOnly();
    if (const auto* box = qobject_cast<const QAbstractSpinBox*>(m_control))
        return !box->isReadOnly();
    return true;
}

void BoundField::follow()
{
    // The record tells of the control's own write while it is being written.
    if (m_writing || isEditing() || m_inStep())
        return;
    m_showing = true;
    m_show();
    m_showing = false;
}

void BoundField::write()
{
    if (m_showing || m_writing)
        return;
    const QString typed = m_shownText();
    if (typed == m_lastText)
        return;
    const QString stored = m_value.get();
    const QString written = stored == m_lastText ? typed : TextMerge::rebase(m_lastText, typed, stored);
    m_lastText = typed;
    m_writing = true;
    if (written != stored)
        m_value.set(written);
    m_writing = false;
    // Typed without the focus (a value put in by the program): the control shows the stored text once the change
    // is over.
    if (written != typed && !isEditing())
        QMetaObject::invokeMethod(this, &BoundField::follow, Qt::QueuedConnection);
    emit edited();
}

bool BoundField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control) {
        const EditingFocus::Change change = EditingFocus::of(*event);
        if (change == EditingFocus::Change::begins) {
            m_focused = true;
        } else if (change == EditingFocus::Change::ends) {
            m_focused = false;
            follow();
        }
    }
    return QObject::eventFilter(watched, event);
}
