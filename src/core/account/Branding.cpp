/*
 * Keeps the look in memory in step with a library folder and with the server. loadLocal() fills
 * the fields from the folder, apply() overwrites them with the server's values, and save() sends
 * them the other way; once their work goes through, both write the folder with saveLocal(). The
 * logo's digest ties the three together: it decides whether a download is needed and whether
 * "logo.png" is read or deleted. Both coroutines note the folder before they wait and leave the
 * fields alone when it has changed since.
 */
#include "Branding.h"

#include "ServerJson.h"

#include "platform/HexColor.h"
#include "platform/Rounding.h"
#include "platform/Sha256.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>

#include <algorithm>
#include <climits>

namespace {

// Replaces a file only by a complete new one.
bool writeWhole(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and commit() renames it over the target, so an
    // interrupted write leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

// ---- Cache

QJsonObject Branding::Cache::toJson() const
{
    QJsonObject object;
    ServerJson::insertOptional(object, "accentHex", accentHex);
    object.insert(QStringLiteral("background"), rawText(background));
    ServerJson::insertOptional(object, "logoSha", logoSha);
    return object;
}

std::optional<Branding::Cache> Branding::Cache::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Cache cache;
    QString background;
    if (!ServerJson::optional(object, "accentHex", cache.accentHex)
        || !ServerJson::required(object, "background", background)
        || !ServerJson::optional(object, "logoSha", cache.logoSha))
        return std::nullopt;
    // Stricter than apply(): an unknown mood such as "violet" rejects the cache here, where
    // apply() falls back to noir.
    const std::optional<BackgroundMood> mood = fromRawText<BackgroundMood>(background);
    if (!mood)
        return std::nullopt;
    cache.background = *mood;
    return cache;
}

// ---- Fields

Branding::Branding(QObject* parent) : QObject(parent)
{
}

Branding& Branding::shared()
{
    // Never deleted, so its destructor does not run among the other statics at exit.
    static Branding* const instance = new Branding;
    return *instance;
}

void Branding::setAccentHex(const std::optional<QString>& accentHex)
{
    if (m_accentHex == accentHex)
        return;
    // The field changes before the signal, as in the other setters, so a slot that reads it back
    // gets the new value.
    m_accentHex = accentHex;
    emit accentHexChanged();
}

void Branding::setBackground(BackgroundMood background)
{
    if (m_background == background)
        return;
    m_background = background;
    emit backgroundChanged();
}

void Branding::setLogo(const QImage& logo)
{
    // QImage compares pixel contents, so setting the same picture decoded a second time stays
    // silent.
    if (m_logo == logo)
        return;
    m_logo = logo;
    emit logoChanged();
}

void Branding::setLogoSha(const std::optional<QString>& logoSha)
{
    if (m_logoSha == logoSha)
        return;
    m_logoSha = logoSha;
    emit logoShaChanged();
}

void Branding::setCompanyName(const std::optional<QString>& companyName)
{
    if (m_companyName == companyName)
        return;
    m_companyName = companyName;
    emit companyNameChanged();
}

Branding::Snapshot Branding::snapshot() const
{
    // Filled by position: the order must follow the declaration of Snapshot. The company name is
    // not part of it.
    return {m_accentHex, m_background, m_logo, m_logoSha};
}

QColor Branding::accentInk() const
{
    if (!m_accentHex)
        return Qt::white;
    return HexColor::inkOn(*m_accentHex);
}

void Branding::reset()
{
    // The folder stays set, so a later saveLocal() would write this empty look into it and delete
    // "logo.png".
    setAccentHex(std::nullopt);
    setBackground(BackgroundMood::noir);
    setLogo(QImage());
    setLogoSha(std::nullopt);
    setCompanyName(std::nullopt);
}

// ---- Cache files

void Branding::loadLocal()
{
    if (m_folder.isEmpty())
        return;
    QFile file(QDir(m_folder).filePath(cacheFileName));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const std::optional<QJsonObject> object = ServerJson::object(file.readAll());
    // The whole file is read and checked before the first setter runs, so a damaged cache cannot
    // leave a half-changed look.
    const std::optional<Cache> cache = object ? Cache::fromJson(*object) : std::nullopt;
    if (!cache)
        return;
    setAccentHex(cache->accentHex);
    setBackground(cache->background);
    setLogoSha(cache->logoSha);
    // Without a digest a "logo.png" left in the folder is not read.
    if (!m_logoSha) {
        setLogo(QImage());
        return;
    }
    QFile logoFile(QDir(m_folder).filePath(logoFileName));
    setLogo(logoFile.open(QIODevice::ReadOnly) ? QImage::fromData(logoFile.readAll()) : QImage());
}

void Branding::saveLocal(const std::optional<QByteArray>& logoData)
{
    if (m_folder.isEmpty())
        return;
    const QDir folder(m_folder);
    writeWhole(folder.filePath(cacheFileName), ServerJson::bytes(Cache{m_accentHex, m_background, m_logoSha}.toJson()));
    if (logoData)
        writeWhole(folder.filePath(logoFileName), *logoData);
    else if (!m_logoSha)
        QFile::remove(folder.filePath(logoFileName));
}

// ---- Server

QCoro::Task<void> Branding::apply(APIClient api, std::optional<BrandingInfo> info, std::optional<QString> token)
{
    if (!info)
        co_return;
    setAccentHex(info->accentColor);
    // A missing or unknown mood becomes noir.
    setBackground(fromRawText(info->background.value_or(QString()), BackgroundMood::noir));

    const std::optional<QString>& wanted = info->logoSha256;
    if (wanted && m_logoSha != wanted && token) {
        // The object may be destroyed or the library changed during the download, so both are
        // checked before a member is touched again.
        QPointer<Branding> self(this);
        const QString library = m_folder;
        const APIResult<QByteArray> download = co_await api.downloadLogo(*token);
        if (!self || self->m_folder != library)
            co_return;
        // Bytes with another digest are dropped and the old digest stays. It still differs from
        // the wanted one, so the next apply() with a token tries the download again.
        if (download && digest(download.value()) == *wanted) {
            setLogo(QImage::fromData(download.value()));
            setLogoSha(wanted);
            saveLocal(download.value());
            co_return;
        }
    } else if (!wanted && m_logoSha) {
        setLogo(QImage());
        setLogoSha(std::nullopt);
    }
    // Reached also when the logo is unchanged or its download failed: accent and mood are still
    // cached, and "logo.png" is kept as long as a digest is set.
    saveLocal(std::nullopt);
}

QCoro::Task<APIResult<void>> Branding::save(
    APIClient api, std::optional<QByteArray> newLogo, bool removeLogo, QString token)
{
    QPointer<Branding> self(this);
    // The copy belongs to the library that was open when the save began: after a sign-out meanwhile, another
    // library is open and its own look must stay as it is.
    const QString library = m_folder;
    const APIResult<BrandingInfo> colours = co_await api.updateBranding(m_accentHex, rawText(m_background), token);
    if (!colours)
        co_return colours.error();

    // Each reply carries the account's digest and the last one counts. A new logo wins over
    // removeLogo when both are given.
    std::optional<QString> logoSha = colours->logoSha256;
    if (newLogo) {
        const APIResult<BrandingInfo> uploaded = co_await api.uploadLogo(*newLogo, token);
        if (!uploaded)
            co_return uploaded.error();
        logoSha = uploaded->logoSha256;
    } else if (removeLogo) {
        const APIResult<BrandingInfo> removed = co_await api.deleteLogo(token);
        if (!removed)
            co_return removed.error();
        logoSha = removed->logoSha256;
    }
    // The server has accepted everything by now, so this is a success even though nothing is kept
    // here.
    if (!self || self->m_folder != library)
        co_return APIResult<void>();
    setLogoSha(logoSha);
    // Without a new logo only "branding.json" is rewritten, and "logo.png" goes when the server's
    // digest is absent.
    saveLocal(newLogo);
    co_return APIResult<void>();
}

// ---- Logo bytes

std::optional<QByteArray> Branding::pngData(const QImage& image, double maxSide)
{
    // Sizes are in points, not pixels: an image 800 pixels wide with a device pixel ratio of 2
    // counts as 400. The negated comparisons also refuse a NaN.
    const QSizeF points = image.deviceIndependentSize();
    if (!(points.width() > 0) || !(points.height() > 0))
        return std::nullopt;
    // With maxSide 400, an 800 × 400 image gets the scale 0.5 and becomes 400 × 200; a 300 × 100
    // image would get 1.33, is held at 1 and keeps its size.
    const double scale = std::min(maxSide / std::max(points.width(), points.height()), 1.0);
    const qint64 width = Rounding::halfAwayFromZero(points.width() * scale);
    const qint64 height = Rounding::halfAwayFromZero(points.height() * scale);
    // A very thin image can lose a side: 4000 × 1 at scale 0.1 rounds to 400 × 0 and gives
    // nothing.
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX)
        return std::nullopt;

    QImage bitmap(int(width), int(height), QImage::Format_ARGB32);
    if (bitmap.isNull())
        return std::nullopt;
    // A new QImage has uninitialised pixels, which would show through the transparent parts of the
    // logo.
    bitmap.fill(Qt::transparent);
    {
        // The block ends the painter before the bitmap is encoded.
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, double(width), double(height)), image);
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(bitmap))
        return std::nullopt;
    return bytes;
}

QString Branding::digest(const QByteArray& bytes)
{
    return Sha256::hex(bytes);
}
