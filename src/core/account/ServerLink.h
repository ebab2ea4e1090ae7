#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Addresses that come from the account server (client links, pages, confirmation links) and that the application
// may hand to the browser or talk to: https with a host, or plain http to this machine only (a server run locally).
// Anything else, a file, a script or text that is no strict address, is never opened.
namespace ServerLink {

bool isLoopbackHost(const QString& host);

std::optional<QUrl> openable(const QString& text);

} // namespace ServerLink
