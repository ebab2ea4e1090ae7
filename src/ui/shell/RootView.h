#pragma once

#include "environment/AppServices.h"

#include <QPointer>
#include <QWidget>

#include <QCoroTask>

class QVBoxLayout;

// The window's content. From the session's phase it shows the waiting screen while the saved session is restored,
// the sign-in screens while nobody is signed in, or the scope of the signed-in account or of the local mode. A scope
// stays while its identity (the account number, or "local") stays; another identity builds a fresh one. Everything
// below it is in the "fr_BE" locale; the accent tints it through the application's style.
class RootView : public QWidget {
    Q_OBJECT

public:
    explicit RootView(const AppServices& environment, QWidget* parent = nullptr);

    // What the phase shows: the waiting screen, the sign-in screens or a scope; none while signed in without a
    // profile.
    QWidget* content() const { return m_content; }
    // "restoring", "signIn", "local", "account:" and the account number, or "none".
    const QString& identity() const { return m_identity; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QString currentIdentity() const;
    QWidget* makeContent(const QString& identity);
    QCoro::Task<void> restoreSession();

    AppServices m_environment;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    QString m_identity;
    bool m_restoring = false;
};
