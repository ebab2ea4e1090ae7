#pragma once

#include "APIClient.h"
#include "BackgroundMood.h"
#include "BrandingInfo.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

// The workshop's look: accent colour, background mood, logo and name. The screens, the theme and the printed
// documents read the one shared instance and redraw on its signals; each field notifies only on a real change.
// The opened library's folder keeps a copy ("branding.json" and "logo.png") so that the look shows at once and
// offline; whoever opens a library tells the branding its folder. Used on the GUI thread only.
class Branding : public QObject {
    Q_OBJECT

public:
    // The fields that the branding settings put back when the user cancels.
    struct Snapshot {
        std::optional<QString> accentHex;
        BackgroundMood background = BackgroundMood::noir;
        QImage logo;
        std::optional<QString> logoSha;

        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };

    // "branding.json": a file without a known "background" is rejected whole.
    struct Cache {
        std::optional<QString> accentHex;
        BackgroundMood background = BackgroundMood::noir;
        std::optional<QString> logoSha;

        QJsonObject toJson() const;
        static std::optional<Cache> fromJson(const QJsonValue& value);

        friend bool operator==(const Cache&, const Cache&) = default;
    };

    static inline const QString cacheFileName = QStringLiteral("branding.json");
    static inline const QString logoFileName = QStringLiteral("logo.png");

    explicit Branding(QObject* parent = nullptr);

    // The application's branding, made on first use and kept to the end of the process.
    static Branding& shared();

    // "#" and six hexadecimal digits as chosen or received; absent means the product accent.
    const std::optional<QString>& accentHex() const { return m_accentHex; }
    void setAccentHex(const std::optional<QString>& accentHex);
    BackgroundMood background() const { return m_background; }
    void setBackground(BackgroundMood background);
    // The decoded logo; a null image means none.
    const QImage& logo() const { return m_logo; }
    void setLogo(const QImage& logo);
    // SHA-256 of the logo's PNG bytes as the server knows them, lower-case hexadecimal.
    const std::optional<QString>& logoSha() const { return m_logoSha; }
    void setLogoSha(const std::optional<QString>& logoSha);
    const std::optional<QString>& companyName() const { return m_companyName; }
    void setCompanyName(const std::optional<QString>& companyName);

    Snapshot snapshot() const;

    // Black or white, for text and symbols drawn on the accent; white while no accent is set.
    QColor accentInk() const;

    // The folder of the library whose copy is read and written; none until a library is opened, and then nothing
    // is read or written.
    const QString& folder() const { return m_folder; }
    void setFolder(const QString& folder) { m_folder = folder; }

    // Reads the folder's cache. A missing or damaged file changes nothing.
    void loadLocal();
    // Writes the cache from the current fields into the folder, and "logo.png" when bytes are given; without bytes
    // and without a digest "logo.png" is deleted. Failures are ignored.
    void saveLocal(const std::optional<QByteArray>& logoData);

    // Takes the account's branding from the server: accent and mood at once, then the logo, downloaded only when its
    // digest differs from the known one and kept only when the bytes have that digest. Never fails; nothing at all
    // happens without info, and nothing after the download once another library's folder was set meanwhile.
    QCoro::Task<void> apply(APIClient api, std::optional<BrandingInfo> info, std::optional<QString> token);

    // Stores the current accent and mood on the server, then the new logo (or the removal), and takes the server's
    // digest. Fails with the first server error; after a failure the digest and the cache are as before.
    QCoro::Task<APIResult<void>> save(APIClient api, std::optional<QByteArray> newLogo, bool removeLogo, QString token);

    // The product look, in memory only.
    void reset();

    // The image scaled to fit a square of maxSide points (never enlarged), as PNG bytes with an alpha channel;
    // nothing when a side would be empty.
    static std::optional<QByteArray> pngData(const QImage& image, double maxSide);

    // SHA-256 of bytes, lower-case hexadecimal.
    static QString digest(const QByteArray& bytes);

signals:
    void accentHexChanged();
    void backgroundChanged();
    void logoChanged();
    void logoShaChanged();
    void companyNameChanged();

private:
    std::optional<QString> m_accentHex;
    BackgroundMood m_background = BackgroundMood::noir;
    QImage m_logo;
    std::optional<QString> m_logoSha;
    std::optional<QString> m_companyName;
    QString m_folder;
};
