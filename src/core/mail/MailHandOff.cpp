#include "MailHandOff.h"

#include "platform/Workspace.h"

#include "mail/MailRules.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The recipient of a "mailto:" link: only a valid address, its "@" kept, everything else outside the unreserved
// characters encoded. A "?" or "&" of the address would otherwise start fields such as attach=.
QByteArray recipient(const QString& to)
{
    const auto address = MailRules::headerAddress(to);
    return address ? QUrl::toPercentEncoding(*address, "@") : QByteArray();
}

} // namespace

QStringList DesktopMailHandOff::xdgEmailArguments(
    const QString& to, const QString& subject, const QString& body, const QStringList& attachments)
{
    QStringList arguments{
        QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"), body};
    for (const QString& file : attachments)
        arguments << QStringLiteral("--attach") << file;
    // A bare address starting with "-" would read as an option: the recipient always goes as a "mailto:" link.
    if (const QByteArray address = recipient(to); !address.isEmpty())
        arguments.append(QStringLiteral("mailto:") + QString::fromLatin1(address));
    return arguments;
}

QUrl DesktopMailHandOff::mailtoUrl(const QString& to, const QString& subject, const QString& body)
{
    QString lines = body;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray link = "mailto:" + recipient(to) + "?subject=" + QUrl::toPercentEncoding(subject)
        + "&body=" + QUrl::toPercentEncoding(lines);
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

bool DesktopMailHandOff::compose(
    const QString& to, const QString& subject, const QString& body, const QStringList& attachments)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!program.isEmpty() && QProcess::startDetached(program, xdgEmailArguments(to, subject, body, attachments)))
        return true;
    if (!m_workspace.openUrl(mailtoUrl(to, subject, body)))
        return false;
    if (!attachments.isEmpty())
        m_workspace.reveal(attachments.first());
    return true;
}
