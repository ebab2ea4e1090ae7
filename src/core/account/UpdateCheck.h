#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

class Clock;
class QNetworkAccessManager;
class QNetworkReply;

// Asks the maker's download site, through a small JSON manifest, whether a build newer than the running one exists,
// and publishes it for the update button. Every failure is silent and leaves what was known. Nothing is kept
// between runs of the application. Used on the GUI thread only.
class UpdateCheck : public QObject {
    Q_OBJECT

public:
    struct Available {
        QString version; // as shown to the user
        QUrl url; // the download page, http or https

        friend bool operator==(const Available&, const Available&) = default;
    };

    struct Manifest {
        qint64 build = 0;
        QString version;
        QString url;

        static std::optional<Manifest> fromJson(const QJsonValue& value);

        friend bool operator==(const Manifest&, const Manifest&) = default;
    };

    static constexpr double timeoutSeconds = 60;
    // The whole check may last deadlineFactor times the time-out; a manifest is a few short fields.
    static constexpr int deadlineFactor = 4;
    static constexpr qint64 manifestBodyLimit = 16384;

    // The manifest on the maker's download site, whatever account server is configured.
    static QUrl manifestAddress();
    // The running build as the build set it: the text of the build number.
    static QString runningBuild();
    // A build number text read as a plain decimal integer; anything else (a dotted number, spaces) is 0.
    static qint64 buildNumber(const QString& text);

    // The clock and the network manager must outlive the check. manifest and build are given by tests.
    UpdateCheck(QNetworkAccessManager* network, const Clock& clock, QUrl manifest = manifestAddress(),
        QString build = runningBuild(), QObject* parent = nullptr);
    // A check still waiting for the site is ended, so that nothing waits on it after the program has gone.
    ~UpdateCheck() override;

    // The newest build found that is newer than the running one. Never cleared while the application runs.
    const std::optional<Available>& available() const { return m_available; }

    // Fetches the manifest unless the last check began less than throttleSeconds ago (by the clock, so a clock set
    // back holds checks until it passes that moment again). A check that fails still counts for the throttle.
    QCoro::Task<void> check(double throttleSeconds);

signals:
    void availableChanged();

private:
    void setAvailable(const Available& available);

    QPointer<QNetworkAccessManager> m_network;
    const Clock& m_clock;
    QUrl m_manifest;
    QString m_build;
    std::optional<QDateTime> m_lastCheck;
    std::optional<Available> m_available;
    QList<QPointer<QNetworkReply>> m_inFlight;
};
