#pragma once

#include <QWidget>

class QHBoxLayout;

// A small picture of the application in the branding of the moment, beside the branding settings: the logo, a
// sidebar row, a client card and a main button, on a card of the mood's page tone. It only shows: the pointer goes
// through it. It is redrawn whenever the branding's logo, accent or mood changes.
class BrandingPreview : public QWidget {
    Q_OBJECT

public:
    static constexpr int cardWidth = 270;
    static constexpr QSize logoFrame{150, 50};
    // An invented client, the same in every preview.
    static inline const QString sampleClient = QStringLiteral("LUCAS DELVAUX");

    explicit BrandingPreview(QWidget* parent = nullptr);

    // The card, the shown logo, and the client card inside it.
    QWidget* card() const { return m_card; }
    QWidget* logo() const { return m_logo; }
    QWidget* clientCard() const { return m_clientCard; }

private:
    void refreshLogo();
    void repaintAll();

    QWidget* m_card;
    QHBoxLayout* m_logoSlot;
    QWidget* m_logo = nullptr;
    QWidget* m_clientCard;
};
