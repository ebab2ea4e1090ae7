#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

// The confirmation card shown after every request that makes the server send an e-mail: the server's message, a
// hint about unwanted mail and, when the server sends no e-mail and returns the link itself, a way to open that
// link. Return, like its button, goes back to the sign-in card.
class DoneCard : public QWidget {
    Q_OBJECT

public:
    DoneCard(const QString& title, const QString& message, const std::optional<QString>& devLink,
        std::function<void()> onBack, std::function<void(const QUrl&)> openUrl, QWidget* parent = nullptr);

    // The link as an address that may be handed to the browser: http or https with a host; nothing otherwise.
    static std::optional<QUrl> openableLink(const std::optional<QString>& devLink);
};
