/*
 * Decides which addresses may be opened: openable() parses the text strictly, and asks
 * isLoopbackHost() only about plain http.
 */
#include "account/ServerLink.h"

#include <QHostAddress>

namespace ServerLink {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1StringView("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::optional<QUrl> openable(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https" || (scheme == u"http" && isLoopbackHost(url.host())))
        return url;
    return std::nullopt;
}

} // namespace ServerLink
