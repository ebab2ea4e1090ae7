/*
 * Styles a bare line edit and lets a stored action take Return or keypad Enter ahead of QLineEdit.
 */
#include "AuthLineEdit.h"

#include "kit/Fonts.h"

#include <QKeyEvent>

AuthLineEdit::AuthLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setFont(Fonts::font(14));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; color: white; }"));
}

void AuthLineEdit::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // QLineEdit does not see the key then, so returnPressed() is not emitted.
    if (isReturn && m_returnAction) {
        event->accept();
        m_returnAction();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
