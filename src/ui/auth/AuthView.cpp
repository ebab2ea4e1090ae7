/*
 * Shows one sign-in card at a time under the logo, in a scroll area over a glowing background. The
 * state object given to the cards holds the current screen; its screenChanged signal runs
 * showScreen(), which retires the old card, builds the next with makeCard(), names the window and
 * starts the fade. The frame takes its size from the card, and the shadow follows the frame
 * through an event filter.
 */
#include "AuthView.h"

#include "auth/AuthViewState.h"
#include "auth/CardHeader.h"
#include "auth/DoneCard.h"
#include "auth/ForgotCard.h"
#include "auth/LocalModeOffer.h"
#include "auth/LoginCard.h"
#include "auth/RegisterCard.h"
#include "kit/AppLogo.h"
#include "kit/Theme.h"

#include "platform/Settings.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRadialGradient>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int cardPadding = 28;
constexpr int cardChangeMs = 200;

// Shared by the frame and its shadow, so that their outlines match exactly.
void paintCardShape(QWidget* widget)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::border(), 1));
    painter.setBrush(Theme::card());
    painter.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
}

// The rounded card behind the current card, in the mood's card tone with a border.
class CardFrame : public QWidget {
public:
    explicit CardFrame(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("cardFrame"));
        Theme::repaintOnChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override { paintCardShape(this); }
};

// The card's deep shadow, cast by a copy of its shape that lies exactly under it. The shadow is not put on the
// frame itself: effects nested inside another effect (the card's fade) are drawn out of place.
class CardShadow : public QWidget {
public:
    // Becomes a sibling of the frame, since a child could not lie under it; the frame must have
    // its parent before this is made.
    explicit CardShadow(QWidget* frame) : QWidget(frame->parentWidget()), m_frame(frame)
    {
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(Theme::withOpacity(QColor(Qt::black), 0.6));
        shadow->setBlurRadius(40);
        shadow->setOffset(0, 20);
        setGraphicsEffect(shadow);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // No layout holds the shadow, so it learns of the frame's moves and resizes from the
        // frame's events.
        m_frame->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_frame && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            follow();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override { paintCardShape(this); }

private:
    void follow()
    {
        // Both have the same parent, so the frame's geometry holds here unchanged.
        setGeometry(m_frame->geometry());
        stackUnder(m_frame);
    }

    QWidget* m_frame;
};

QString storedEmail(Settings* settings)
{
    return settings->contains(AuthView::lastEmailKey) ? settings->string(AuthView::lastEmailKey) : QString();
}

} // namespace

AuthView::AuthView(const AppServices& environment, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_state(new AuthViewState(storedEmail(environment.settings), this))
{
    setObjectName(QStringLiteral("authView"));
    Theme::repaintOnChange(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without this the scroll area's content could cover the glow that paintEvent() draws behind
    // it.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("authContent"));
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(40, 40, 40, 40);
    stack->setSpacing(26);
    // Together with the equal stretch at the end, this centres the column when the window is
    // taller than its content.
    stack->addStretch(1);
    stack->addWidget(new AppLogo(260, content), 0, Qt::AlignHCenter);

    m_frame = new CardFrame(content);
    new CardShadow(m_frame);
    m_frameLayout = new QVBoxLayout(m_frame);
    m_frameLayout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    // Holds the frame at its layout's size hint, so it grows and shrinks with the card it shows.
    m_frameLayout->setSizeConstraint(QLayout::SetFixedSize);
    stack->addWidget(m_frame, 0, Qt::AlignHCenter);

    m_localMode = new LocalModeOffer(m_environment.auth, content);
    stack->addWidget(m_localMode, 0, Qt::AlignHCenter);
    stack->addStretch(1);
    scroll->setWidget(content);

    connect(m_state, &AuthViewState::screenChanged, this, &AuthView::showScreen);
    // Puts up the first card directly; the frame's layout and the local mode offer, which
    // showScreen() uses, must exist by now.
    showScreen();
}

// Passes the cards no parent: showScreen() gives them one by adding them to the frame's layout.
QWidget* AuthView::makeCard()
{
    const AuthScreen& screen = m_state->screen();
    switch (screen.kind) {
    case AuthScreen::Case::login:
        return new LoginCard(m_environment, m_state);
    case AuthScreen::Case::registerAccount:
        return new RegisterCard(m_environment, m_state);
    case AuthScreen::Case::forgot:
        return new ForgotCard(m_environment, m_state);
    case AuthScreen::Case::done: {
        // A guarded pointer, so that the callback does nothing once the state is destroyed.
        QPointer<AuthViewState> state = m_state;
        const auto back = [state] {
            if (state)
                state->setScreen(AuthScreen::login());
        };
        return new DoneCard(screen.title, screen.message, screen.devLink, back, m_environment.openUrl);
    }
    }
    return nullptr;
}

void AuthView::showScreen()
{
    if (m_card) {
        // The leaving card may be running the code that changed the screen: it goes at the next turn.
        m_frameLayout->removeWidget(m_card);
        // Hidden at once, since the deletion comes later and both cards would otherwise show until
        // then.
        m_card->hide();
        m_card->deleteLater();
    }
    m_card = makeCard();
    m_frameLayout->addWidget(m_card);
    m_localMode->setVisible(m_state->screen().kind == AuthScreen::Case::login);
    nameWindow();

    // The arriving card fades in with an ease-out; at full opacity the effect draws the card as it is.
    auto* fade = new QGraphicsOpacityEffect(m_card);
    fade->setOpacity(0);
    m_card->setGraphicsEffect(fade);
    // The effect owns the animation and the card owns the effect, so deleting a card in mid-fade
    // ends both.
    auto* animation = new QPropertyAnimation(fade, "opacity", fade);
    animation->setDuration(cardChangeMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void AuthView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The constructor's call leaves the title alone while the view is its own window, so the name
    // is given again here.
    nameWindow();
}

// Assistive technology announces the window by its title: the shown card's.
void AuthView::nameWindow()
{
    const auto* header = m_card ? m_card->findChild<CardHeader*>() : nullptr;
    if (header && window() != this)
        window()->setWindowTitle(header->title());
}

void AuthView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background());
    const QPointF topMiddle(width() / 2.0, 0);
    // The accent is at 22% opacity up to 10 pixels from the middle of the top edge and fades out
    // at 620. Beyond that the gradient goes on with its transparent end colour, so filling the
    // whole widget leaves the rest of the background as it is.
    QRadialGradient glow(topMiddle, 620, topMiddle, 10);
    glow.setColorAt(0, Theme::withOpacity(Theme::accent(), 0.22));
    glow.setColorAt(1, Theme::withOpacity(Theme::accent(), 0));
    painter.fillRect(rect(), glow);
}
