/*
 * Reduces a stored telephone number to bare international digits, and builds from such digits and
 * a message the chat and SMS links, each parsed strictly before it is handed out.
 */
#include "MessageLinks.h"

#include "platform/Text.h"

namespace MessageLinks {

namespace {

std::optional<QUrl> checked(const QByteArray& encoded, const QString& scheme)
{
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != scheme)
        return std::nullopt;
    return url;
}

// Only ASCII digits pass, so toLatin1() in the link builders loses nothing; a number that still
// has its "+" or blanks gives no link.
bool onlyDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

std::optional<QString> phone(const QString& stored)
{
    const QString trimmed = Text::trimSpaces(stored);
    QString digits;
    // Whole code points are read, as a digit beyond the 16-bit range would otherwise be two
    // surrogates and be dropped.
    for (const char32_t c : trimmed.toUcs4())
        if (QChar::category(c) == QChar::Number_DecimalDigit)
            digits.append(QChar(u'0' + QChar::digitValue(c)));
    // "00" is tested first: "0032470123456" gives "32470123456", where the single "0" rule would
    // give "32032470123456". "0470 12 34 56" gives "32470123456".
    if (!trimmed.startsWith(u'+')) {
        if (digits.startsWith(QStringLiteral("00")))
            digits.remove(0, 2);
        else if (digits.startsWith(u'0'))
            digits.replace(0, 1, QStringLiteral("32"));
    }
    // Counted after the prefix is rewritten: "0123456" has 7 digits but passes as "32123456".
    if (digits.size() < 8)
        return std::nullopt;
    return digits;
}

QByteArray encodedText(const QString& text)
{
    return QUrl::toPercentEncoding(text);
}

std::optional<QUrl> whatsApp(const QString& phone, const QString& text)
{
    if (!onlyDigits(phone))
        return std::nullopt;
    return checked(QByteArrayLiteral("https://") + QString::fromUtf16(chatHost).toLatin1() + '/' + phone.toLatin1()
            + QByteArrayLiteral("?text=") + encodedText(text),
        QStringLiteral("https"));
}

std::optional<QUrl> sms(const QString& phone, const QString& text)
{
    if (!onlyDigits(phone))
        return std::nullopt;
    return checked(QByteArrayLiteral("sms:+") + phone.toLatin1() + QByteArrayLiteral("&body=") + encodedText(text),
        QStringLiteral("sms"));
}

} // namespace MessageLinks
