#pragma once

#include <QWidget>

class AuthStore;
class QPushButton;

// The offer under the sign-in card to work without an account: a divider with "OU", the button that switches the
// session to the local mode at once, and what that mode means.
class LocalModeOffer : public QWidget {
    Q_OBJECT

public:
    explicit LocalModeOffer(AuthStore* auth, QWidget* parent = nullptr);

    // The explanation under the button.
    static QString explanation();

private:
    AuthStore* m_auth;
};
