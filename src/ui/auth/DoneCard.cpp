/*
 * Builds the confirmation card from top to bottom: an icon tile, the header with the message, a
 * hint, a box for the link when there is one to open, and the button back. The card has no fields
 * of its own; what it needs after construction lives in the callbacks captured by the button
 * handlers. openableLink decides once, during construction, whether the box exists, and the
 * handler passes on that parsed address rather than the raw text.
 */
#include "DoneCard.h"

#include "account/ServerLink.h"
#include "auth/CardHeader.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/KitLabel.h"
#include "kit/SubmitButton.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A rounded rectangle filled with the accent at an opacity, behind its content.
class AccentTile : public QWidget {
public:
    AccentTile(double radius, double opacity, QWidget* parent) : QWidget(parent), m_radius(radius), m_opacity(opacity)
    {
        Theme::repaintOnChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The accent is read at each paint rather than stored, so a repaint is enough to show a
        // new one.
        painter.setBrush(Theme::withOpacity(Theme::accent(), m_opacity));
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    double m_radius;
    // A fraction from 0 to 1: 0.12 for the tile behind the icon, 0.08 for the link box.
    double m_opacity;
};

} // namespace

DoneCard::DoneCard(const QString& title, const QString& message, const std::optional<QString>& devLink,
    std::function<void()> onBack, std::function<void(const QUrl&)> openUrl, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("doneCard"));
    setFixedWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    auto* icon = new AccentTile(14, 0.12, this);
    icon->setFixedSize(56, 56);
    auto* iconLayout = new QVBoxLayout(icon);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(new SymbolView(
                              QStringLiteral("envelope.badge.fill"), [] { return Theme::accent(); }, 26, icon),
        0, Qt::AlignCenter);
    layout->addWidget(icon);

    layout->addWidget(new CardHeader(title, message, this));
    layout->addWidget(KitLabel::make(
        QStringLiteral("Rien reçu ? Vérifiez vos courriers indésirables."), Fonts::font(11), Theme::textMuted(), this));

    // Without an openable link the whole box is left out, so the layout keeps no gap for it.
    if (const std::optional<QUrl> link = openableLink(devLink)) {
        auto* box = new AccentTile(8, 0.08, this);
        box->setObjectName(QStringLiteral("devBox"));
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(10, 10, 10, 10);
        boxLayout->setSpacing(6);
        auto* note = KitLabel::make(
            QStringLiteral("MODE DÉVELOPPEMENT — aucun e-mail n’est envoyé"), Fonts::font(9, Fonts::heavy), {}, box);
        KitLabel::followAccent(note, [] { return Theme::accent(); });
        boxLayout->addWidget(note);
        auto* open = new QPushButton(QStringLiteral("Ouvrir le lien de l’e-mail"), box);
        open->setObjectName(QStringLiteral("openLink"));
        GhostButtonStyle::apply(open);
        // The address is copied into the handler because link ends with this block. Calling an
        // empty std::function would throw, so a missing openUrl makes the click do nothing.
        connect(open, &QPushButton::clicked, this, [openUrl, url = *link] {
            if (openUrl)
                openUrl(url);
        });
        boxLayout->addWidget(open, 0, Qt::AlignLeft);
        layout->addWidget(box);
    }

    auto* back = new SubmitButton(QStringLiteral("Retour à la connexion"), QString(), this);
    back->makeDefaultOf(this);
    connect(back, &QPushButton::clicked, this, [onBack] {
        if (onBack)
            onBack();
    });
    layout->addWidget(back);
}

std::optional<QUrl> DoneCard::openableLink(const std::optional<QString>& devLink)
{
    // A missing link and one that ServerLink turns down both give the caller an empty result, so
    // it has a single case to test.
    if (!devLink)
        return std::nullopt;
    return ServerLink::openable(*devLink);
}
