#pragma once

#include "AccountFixture.h"
#include "FixedClock.h"
#include "LoopbackOnly.h"

#include "account/AppUpdater.h"
#include "account/AuthStore.h"
#include "account/Keychain.h"
#include "account/UpdateCheck.h"
#include "auth/AuthView.h"
#include "auth/AuthViewState.h"
#include "environment/AppServices.h"
#include "kit/SubmitButton.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"
#include "library/FileStore.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QHostAddress>
#include <QJsonDocument>
#include <QLineEdit>
#include <QNetworkProxyFactory>
#include <QTest>
#include <QUrl>

// A session store over the test account server, the services the screens take, and the addresses they asked the
// desktop to open. The library folders live in the fixture's temporary folder.
struct AuthHarness {
    AccountFixture f;
    AuthStore auth{f.api(), &f.secrets, &f.settings};
    QList<QUrl> opened;
    // The download site's manifest is served by the test server too.
    FixedClock clock;
    UpdateCheck updateCheck{&f.network, clock, QUrl(f.server.baseUrl() + QStringLiteral("/downloads/mac-version.json")),
        QStringLiteral("1")};
    AppUpdater updater{updateCheck, [this](const QUrl& url) { opened.append(url); }};
    // The application folder, which the scopes are handed.
    QString root = f.dir.filePath(QStringLiteral("Mervalon"));

    AuthHarness()
    {
        QDir().mkpath(root);
        f.network.setProxyFactory(new LoopbackOnly(QUrl(refusedAddress()).port()));
        Theme::source().setAccentHex(std::nullopt);
        Theme::source().setMood(QStringLiteral("noir"));
    }

    AppServices environment()
    {
        AppServices environment;
        environment.auth = &auth;
        environment.settings = &f.settings;
        environment.applicationFolder = root;
        environment.updater = &updater;
        environment.openUrl = [this](const QUrl& url) { opened.append(url); };
        return environment;
    }

    FakeServer::Account& addAccount(const QString& email = QStringLiteral("atelier@example.be"), bool verified = true)
    {
        return f.server.addAccount(email, QStringLiteral("secret123"), verified);
    }

    // A kept session for the account: its token in the secret store and its profile cached.
    void keepSession(const FakeServer::Account& account)
    {
        f.secrets.set(Keychain::tokenAccount, f.server.issueToken(account.id));
        f.settings.setValue(AuthStore::userKey, QJsonDocument(account.profileJson()).toJson(QJsonDocument::Compact));
    }

    // The sign-in screen on screen, its first card faded in, starting with the last address stored, if any.
    std::unique_ptr<AuthView> showSignIn(
        const std::optional<QString>& lastEmail = std::nullopt, const QSize& size = QSize(1100, 800));

    int requestCount(const QByteArray& method, const QString& path) const
    {
        return int(f.server.requests(method, path).size());
    }
};

// Lets the card that just arrived fade in to full opacity.
inline void waitForCard(const AuthView& view)
{
    QTRY_VERIFY(view.card());
    QTRY_VERIFY(!view.card()->graphicsEffect()
        || qobject_cast<QGraphicsOpacityEffect*>(view.card()->graphicsEffect())->opacity() >= 1.0);
}

inline std::unique_ptr<AuthView> AuthHarness::showSignIn(const std::optional<QString>& lastEmail, const QSize& size)
{
    if (lastEmail)
        f.settings.setValue(AuthView::lastEmailKey, *lastEmail);
    auto view = std::make_unique<AuthView>(environment());
    view->resize(size);
    view->show();
    view->activateWindow();
    waitForCard(*view);
    return view;
}

// The named child of the card shown now (the card that left may still wait for its deletion).
template <typename T> T* inCard(const AuthView& view, const QString& name)
{
    return view.card() ? view.card()->findChild<T*>(name) : nullptr;
}

// Whether a submit button is drawn dimmed, as the window shows it: its accent fill at 60 % over the card.
inline bool isDimmed(SubmitButton* button)
{
    QWidget* window = button->window();
    const QPoint inFill = button->mapTo(window, QPoint(button->width() - 6, button->height() / 2));
    const QColor shown = window->grab().toImage().pixelColor(inFill);
    const QColor accent = Theme::accent();
    const QColor card = Theme::card();
    const double o = SubmitButton::dimmedOpacity;
    const auto near = [&](double value, double expected) { return qAbs(value - expected) < 3; };
    const bool dimmed = near(shown.red(), accent.red() * o + card.red() * (1 - o))
        && near(shown.green(), accent.green() * o + card.green() * (1 - o))
        && near(shown.blue(), accent.blue() * o + card.blue() * (1 - o));
    const bool full
        = near(shown.red(), accent.red()) && near(shown.green(), accent.green()) && near(shown.blue(), accent.blue());
    if (dimmed == full)
        qWarning() << "the submit button shows neither the accent nor the dimmed accent:" << shown;
    return dimmed && !full && button->isDimmed();
}

// Types into a field as a person does, so that its change signals run.
inline void type(QLineEdit* field, const QString& text)
{
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}
