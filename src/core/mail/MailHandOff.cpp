#include "MailHandOff.h"

#include "platform/Workspace.h"

#include "mail/MailRules.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <QCoroTimer>

namespace {

// The recipient of a "mailto:" link: only a valid address, its "@" kept, everything else outside the unreserved
// characters encoded. A "?" or "&" of the address would otherwise start fields such as attach=.
QByteArray recipient(const QString& to)
{
    const auto address = MailRules::headerAddress(to);
    return address ? QUrl::toPercentEncoding(*address, "@") : QByteArray();
}

// Runs xdg-email and waits for its status, at most limit. The process is not stopped at the limit: it may be the
// mail program's window. The application holds it until it ends.
QCoro::Task<bool> handedOver(QString program, QStringList arguments, std::chrono::milliseconds limit)
{
    auto* process = new QProcess(QCoreApplication::instance());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // Woken at the limit, or as soon as the process ends or cannot start.
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(process, &QProcess::finished, &wake, [&wake] { wake.start(0); });
    QObject::connect(process, &QProcess::errorOccurred, &wake, [&wake](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            wake.start(0);
    });
    wake.start(limit);
    process->start(program, arguments);
    co_await wake;
    if (process->state() != QProcess::NotRunning) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return true;
    }
    const bool taken = process->error() != QProcess::FailedToStart && process->exitStatus() == QProcess::NormalExit
        && process->exitCode() == 0;
    process->deleteLater();
    co_return taken;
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

QCoro::Task<bool> DesktopMailHandOff::compose(QString to, QString subject, QString body, QStringList attachments)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!program.isEmpty()) {
        // Named: GCC 12 destroys a temporary passed to a coroutine twice.
        QStringList arguments = xdgEmailArguments(to, subject, body, attachments);
        co_return co_await handedOver(program, std::move(arguments), m_limit);
    }
    if (!m_workspace.openUrl(mailtoUrl(to, subject, body)))
        co_return false;
    if (!attachments.isEmpty())
        m_workspace.reveal(attachments.first());
    co_return true;
}
