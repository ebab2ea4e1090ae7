/*
 * Fetches a small JSON manifest and publishes the build it names when that build is newer than the
 * running one. A check passes the throttle, waits for the reply under a time and size limit, then
 * reads the body, compares build numbers and vets the page address, and gives up silently at the
 * first step that fails. Only the last step changes what is published, so a failed check leaves
 * the previous find in place. Replies being waited for are listed in m_inFlight so that
 * destruction can end them.
 */
#include "UpdateCheck.h"

#include "ReplyLimits.h"
#include "ServerJson.h"

#include "platform/Clock.h"
#include "platform/DeleteLater.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The address opens in the browser, so only a web page counts as one.
std::optional<QUrl> webAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"https" && scheme != u"http")
        return std::nullopt;
    return url;
}

} // namespace

// The three fields are all required: if one is refused the manifest as a whole is, so no
// half-filled one reaches the comparison.
std::optional<UpdateCheck::Manifest> UpdateCheck::Manifest::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Manifest manifest;
    if (!ServerJson::required(object, "build", manifest.build)
        || !ServerJson::required(object, "version", manifest.version)
        || !ServerJson::required(object, "url", manifest.url))
        return std::nullopt;
    return manifest;
}

QUrl UpdateCheck::manifestAddress()
{
    return QUrl(QStringLiteral("https://www.mervalon.be/downloads/mac-version.json"));
}

QString UpdateCheck::runningBuild()
{
    return QStringLiteral(MERVALON_BUILD_NUMBER);
}

// One leading sign is accepted and leading zeros do no harm, so "+042" gives 42. A running build
// that cannot be read becomes 0, and a manifest build of 1 or more then counts as newer.
qint64 UpdateCheck::buildNumber(const QString& text)
{
    QStringView digits(text);
    const bool negative = digits.startsWith(u'-');
    if (negative || digits.startsWith(u'+'))
        digits = digits.sliced(1);
    if (digits.isEmpty())
        return 0;
    qint64 number = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
        const int digit = c.unicode() - u'0';
        // Tested before multiplying, since signed overflow is undefined. For 9223372036854775808
        // the last digit 8 meets 922337203685477580 against a bound of 922337203685477579, so the
        // text gives 0.
        if (number > (std::numeric_limits<qint64>::max() - digit) / 10)
            return 0;
        number = number * 10 + digit;
    }
    return negative ? -number : number;
}

UpdateCheck::UpdateCheck(
    QNetworkAccessManager* network, const Clock& clock, QUrl manifest, QString build, QObject* parent)
    : QObject(parent), m_network(network), m_clock(clock), m_manifest(std::move(manifest)), m_build(std::move(build))
{
}

UpdateCheck::~UpdateCheck()
{
    // Aborting resumes each waiting check, which ends at once: copied first, since they leave the list.
    const QList<QPointer<QNetworkReply>> waiting = std::exchange(m_inFlight, {});
    for (const QPointer<QNetworkReply>& reply : waiting) {
        if (reply)
            reply->abort();
    }
}

QCoro::Task<void> UpdateCheck::check(double throttleSeconds)
{
    const QDateTime now = m_clock.now();
    if (m_lastCheck && double(m_lastCheck->msecsTo(now)) < throttleSeconds * 1000.0)
        co_return;
    // Set before the request goes out, so a second call made while the first still waits is
    // throttled too.
    m_lastCheck = now;
    if (!m_network)
        co_return;

    QNetworkRequest request(m_manifest);
    // This limit runs out only when no data moves for 60 s, so a slow trickle would pass it; the
    // 240 s given to ReplyLimits below bounds the transfer as a whole.
    request.setTransferTimeout(int(std::lround(timeoutSeconds * 1000.0)));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(m_network->get(request));
    ReplyLimits limits(reply.get(), manifestBodyLimit,
        ReplyLimits::Timing{int(std::lround(timeoutSeconds * 1000.0)) * deadlineFactor});
    // The object may be destroyed during the wait. The reply and its limits live in the
    // coroutine's frame, but members may be touched only after self has been tested.
    QPointer<UpdateCheck> self(this);
    m_inFlight.append(reply.get());
    co_await reply.get();
    if (!self)
        co_return;
    m_inFlight.removeAll(reply.get());
    if (limits.exceeded())
        co_return;

    // Any answer of the site is read, whatever its status; only a transfer that broke off is no answer.
    const QNetworkReply::NetworkError error = reply->error();
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
        || (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied))
        co_return;
    const QByteArray body = limits.takeBody();
    if (limits.exceeded())
        co_return;
    const std::optional<QJsonObject> object = ServerJson::object(body);
    const std::optional<Manifest> manifest = object ? Manifest::fromJson(*object) : std::nullopt;
    if (!manifest || buildNumber(m_build) >= manifest->build)
        co_return;
    const std::optional<QUrl> url = webAddress(manifest->url);
    if (!url)
        co_return;
    setAvailable({manifest->version, *url});
}

void UpdateCheck::setAvailable(const Available& available)
{
    // Finding the same build again emits nothing, so listeners hear only of a real change.
    if (m_available == available)
        return;
    m_available = available;
    emit availableChanged();
}
