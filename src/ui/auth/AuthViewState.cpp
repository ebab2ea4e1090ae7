#include "AuthViewState.h"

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

void AuthViewState::setScreen(const AuthScreen& screen)
{
    if (m_screen == screen)
        return;
    m_screen = screen;
    emit screenChanged();
}
