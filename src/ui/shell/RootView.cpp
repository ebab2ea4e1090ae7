/*
 * Keeps one child widget in step with the account session. Both signals of the auth store lead to
 * refresh(), which reduces the session's state to an identity string and swaps the child when that
 * string differs from the one shown. Showing the view starts the restore; that coroutine touches
 * no content, so its outcome reaches the screen through the same signals.
 */
#include "RootView.h"

#include "auth/AuthView.h"
#include "kit/AppLogo.h"
#include "kit/ProgressSpinner.h"
#include "kit/Theme.h"
#include "shell/AccountScope.h"

#include "account/AuthStore.h"

#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString restoringIdentity = QStringLiteral("restoring");
const QString signInIdentity = QStringLiteral("signIn");
const QString localIdentity = QStringLiteral("local");
const QString noneIdentity = QStringLiteral("none");

// The logo and a small turning ring in the middle of the page, while the saved session is being restored.
QWidget* makeWaitingScreen()
{
    auto* screen = new QWidget;
    screen->setObjectName(QStringLiteral("waitingScreen"));
    auto* layout = new QVBoxLayout(screen);
    layout->setSpacing(18);
    layout->addStretch(1);
    auto* logo = new AppLogo(220, screen);
    logo->setObjectName(QStringLiteral("logo"));
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    auto* spinner = new ProgressSpinner(
        ProgressSpinner::smallSize, [] { return QColor(Qt::white); }, screen);
    spinner->setObjectName(QStringLiteral("spinner"));
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return screen;
}

} // namespace

RootView::RootView(const AppServices& environment, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("rootView"));
    setLocale(QLocale(QLocale::French, QLocale::Belgium));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    Theme::repaintOnChange(this);
    connect(m_environment.auth, &AuthStore::phaseChanged, this, &RootView::refresh);
    connect(m_environment.auth, &AuthStore::userChanged, this, &RootView::refresh);
    refresh();
}

// A user with id 42 gives "account:42". Signed in without a user gives "none", so the arrival of
// the profile changes the identity and builds the scope.
QString RootView::currentIdentity() const
{
    const AuthStore& auth = *m_environment.auth;
    switch (auth.phase()) {
    case AuthStore::Phase::restoring:
        return restoringIdentity;
    case AuthStore::Phase::signedOut:
        return signInIdentity;
    case AuthStore::Phase::signedIn:
        return auth.user() ? QStringLiteral("account:%1").arg(auth.user()->id) : noneIdentity;
    case AuthStore::Phase::local:
        return localIdentity;
    }
    return noneIdentity;
}

// The last line takes whatever matches no fixed name, so currentIdentity() must give an account
// identity only when user() is set. The widget comes without a parent; the layout in refresh()
// gives it one.
QWidget* RootView::makeContent(const QString& identity)
{
    if (identity == restoringIdentity)
        return makeWaitingScreen();
    if (identity == signInIdentity)
        return new AuthView(m_environment);
    if (identity == localIdentity)
        return new AccountScope(m_environment, std::nullopt);
    if (identity == noneIdentity)
        return nullptr;
    return new AccountScope(m_environment, m_environment.auth->user());
}

void RootView::refresh()
{
    const QString identity = currentIdentity();
    if (identity == m_identity)
        return;
    // Recorded before the content is built, so a signal raised during the building with the same
    // identity returns above.
    m_identity = identity;
    if (m_content) {
        // The old content may be the sender of what led here (a card's button): it goes at the next turn.
        m_layout->removeWidget(m_content);
        // Leaving the layout does not hide a widget: until its deletion it would still be drawn.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = makeContent(identity);
    if (m_content)
        m_layout->addWidget(m_content);
}

void RootView::showEvent(QShowEvent* event)
{
    // Spontaneous events come from the window system, as when a minimised window returns. The flag
    // bars a second restore while one runs.
    if (!event->spontaneous() && !m_restoring) {
        m_restoring = true;
        restoreSession();
    }
}

QCoro::Task<void> RootView::restoreSession()
{
    // The view may be destroyed during the wait, so the flag is touched afterwards only if this
    // guard still holds.
    QPointer<RootView> self(this);
    co_await m_environment.auth->restore();
    if (self)
        m_restoring = false;
}

void RootView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background());
}
