/*
 * Stores the address and screen the cards share, and ties text fields to the address; the equality
 * test in setEmail ends the round trip of signals between them.
 */
#include "AuthViewState.h"

#include <QLineEdit>

AuthViewState::AuthViewState(const QString& email, QObject* parent) : QObject(parent), m_email(email)
{
}

void AuthViewState::setEmail(const QString& email)
{
    if (m_email == email)
        return;
    m_email = email;
    emit emailChanged();
}

void AuthViewState::bindEmail(QLineEdit* field)
{
    field->setText(m_email);
    connect(field, &QLineEdit::textEdited, this, &AuthViewState::setEmail);
    connect(this, &AuthViewState::emailChanged, field, [this, field] {
        // When the change came from this very field the texts already match, and skipping setText
        // leaves its cursor where the user is typing.
        if (field->text() != m_email)
            field->setText(m_email);
    });
}

void AuthViewState::setScreen(const AuthScreen& screen)
{
    if (m_screen == screen)
        return;
    m_screen = screen;
    emit screenChanged();
}
