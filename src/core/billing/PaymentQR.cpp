#include "PaymentQR.h"

#include "model/BillingDocument.h"

#include <QRegularExpression>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <qrencode.h>

#include <memory>

namespace PaymentQR {

namespace {

// The code's own limits (EPC069-12): a version-13 symbol at level M, an amount up to 999 999 999,99 €, a payee
// name of 70 characters.
constexpr qsizetype maxPayloadBytes = 331;
constexpr qint64 maxAmountCents = 99'999'999'999;
constexpr qsizetype maxNameCharacters = 70;

// The letters and numbers of the account text in their order, then in upper case.
QString normalizedIban(const QString& iban)
{
    QString kept;
    for (const char32_t codePoint : QStringView(iban).toUcs4()) {
        if (QChar::isLetterOrNumber(codePoint))
            kept.append(QString::fromUcs4(&codePoint, 1));
    }
    return kept.toUpper();
}

// An account number in IBAN form (country letters, check digits, up to 30 letters or digits) whose check digits
// hold (ISO 13616: the first four characters moved to the end, letters as 10 to 35, mod 97 gives 1).
bool isIban(const QString& iban)
{
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$"));
    if (!form.match(iban).hasMatch())
        return false;
    const QString moved = iban.mid(4) + iban.left(4);
    int remainder = 0;
    for (const QChar c : moved) {
        const int value = c.isDigit() ? c.digitValue() : c.unicode() - u'A' + 10;
        remainder = (remainder * (value < 10 ? 10 : 100) + value) % 97;
    }
    return remainder == 1;
}

// The BIC without its spaces, in upper case; empty unless it has the form of an 8- or 11-character BIC, since the
// line may stay empty and a malformed one makes banks refuse the whole code.
QString cleanBic(const QString& bic)
{
    static const QRegularExpression form(QStringLiteral("^[A-Z]{6}[A-Z0-9]{2}([A-Z0-9]{3})?$"));
    const QString upper = QString(bic).remove(u' ').toUpper();
    return form.match(upper).hasMatch() ? upper : QString();
}

// A line feed or another control character inside a field would start a new field of the code.
QString withoutControls(QString text)
{
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return text;
}

QString euroAmount(qint64 cents)
{
    return QStringLiteral("EUR%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// The name's first user-perceived characters, as many as fit in 70 characters, 70 code points and the bytes left.
QString cutName(const QString& name, qsizetype byteBudget)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    qsizetype end = 0;
    qsizetype characters = 0;
    qsizetype codePoints = 0;
    qsizetype bytes = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        const QStringView cluster = QStringView(name).mid(end, next - end);
        const qsizetype clusterPoints = cluster.toUcs4().size();
        const qsizetype clusterBytes = cluster.toUtf8().size();
        if (characters + 1 > maxNameCharacters || codePoints + clusterPoints > maxNameCharacters
            || bytes + clusterBytes > byteBudget)
            break;
        ++characters;
        codePoints += clusterPoints;
        bytes += clusterBytes;
        end = next;
    }
    return name.left(end);
}

} // namespace

std::optional<QString> payload(const BillingDocument& document)
{
    if (document.kind() != DocumentKind::invoice || !document.number())
        return std::nullopt;
    const qint64 due = document.dueCents();
    if (due <= 0 || !document.seller())
        return std::nullopt;
    const PartyInfo& seller = *document.seller();
    const QString iban = normalizedIban(seller.iban);
    if (QStringView(iban).toUcs4().size() < 15 || !isIban(iban) || due > maxAmountCents)
        return std::nullopt;

    const std::optional<QString>& reference = document.structuredReference();
    const QString remittance = withoutControls(
        reference && !reference->isEmpty() ? *reference : QStringLiteral("Facture ") + *document.number());
    QStringList lines{QStringLiteral("BCD"), QStringLiteral("002"), QStringLiteral("1"), QStringLiteral("SCT"),
        cleanBic(seller.bic), QString(), iban, euroAmount(due), QString(), QString(), remittance};
    const qsizetype otherBytes = lines.join(u'\n').toUtf8().size();
    const QString payee = withoutControls(
        (seller.company.isEmpty() ? seller.name : seller.company).normalized(QString::NormalizationForm_C));
    lines[5] = cutName(payee, maxPayloadBytes - otherBytes);
    QString text = lines.join(u'\n');
    if (text.toUtf8().size() > maxPayloadBytes)
        return std::nullopt;
    return text;
}

QList<QList<bool>> modules(const QByteArray& bytes, bool withQuietZone)
{
    if (bytes.isEmpty())
        return {};
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(
            int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0)
        return {};
    const int margin = withQuietZone ? quietZone : 0;
    const int side = code->width + 2 * margin;
    QList<QList<bool>> grid(side, QList<bool>(side, false));
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x)
            grid[y + margin][x + margin] = (code->data[y * code->width + x] & 1) != 0;
    }
    return grid;
}

std::optional<QImage> image(const QString& text)
{
    const QList<QList<bool>> grid = modules(text.toUtf8());
    if (grid.isEmpty())
        return std::nullopt;
    const int side = int(grid.size()) * pixelsPerModule;
    QImage picture(side, side, QImage::Format_Grayscale8);
    if (picture.isNull())
        return std::nullopt;
    for (int y = 0; y < side; ++y) {
        uchar* row = picture.scanLine(y);
        const QList<bool>& moduleRow = grid[y / pixelsPerModule];
        for (int x = 0; x < side; ++x)
            row[x] = moduleRow[x / pixelsPerModule] ? 0 : 255;
    }
    return picture;
}

} // namespace PaymentQR
