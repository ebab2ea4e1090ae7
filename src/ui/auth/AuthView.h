#pragma once

#include "environment/AppServices.h"

#include <QPointer>
#include <QWidget>

class AuthViewState;
class LocalModeOffer;
class QVBoxLayout;

// The sign-in screen: one card at a time (sign-in, sign-up, password reset, confirmation) on a background in the
// branding's colours, with the offer of the local mode under the sign-in card. It holds what the cards share: the
// card shown and the e-mail address typed, which starts as the last one stored. Every change of card builds the
// new card afresh; only the e-mail address survives.
class AuthView : public QWidget {
    Q_OBJECT

public:
    static inline const QString lastEmailKey = QStringLiteral("varudoZid.lastEmail");

    explicit AuthView(const AppServices& environment, QWidget* parent = nullptr);

    AuthViewState* state() const { return m_state; }
    QWidget* card() const { return m_card; }
    LocalModeOffer* localModeOffer() const { return m_localMode; }

    // The example address shown in the empty e-mail fields.
    static QString emailPlaceholder() { return QStringLiteral("atelier@exemple.be"); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showScreen();
    QWidget* makeCard();
    void nameWindow();

    AppServices m_environment;
    AuthViewState* m_state;
    QWidget* m_frame;
    QVBoxLayout* m_frameLayout;
    QPointer<QWidget> m_card;
    LocalModeOffer* m_localMode;
};
