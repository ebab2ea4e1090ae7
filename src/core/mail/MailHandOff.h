#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <chrono>

class Workspace;

// Opens a new message in the desktop's mail program, for the user to finish and send there.
class MailHandOff {
public:
    virtual ~MailHandOff() = default;

    // Whether a mail program took the message; false when none could. to is used only when it is one valid address.
    // The caller's window keeps running meanwhile. The hand-off object is not used once the wait has begun: the
    // caller may delete it.
    virtual QCoro::Task<bool> compose(QString to, QString subject, QString body, QStringList attachments) = 0;
};

// xdg-email when the desktop has it (it passes the files on to the programs that take them), else a "mailto:" link,
// which carries no files: the first one is then shown in the file manager for the user to add. xdg-email's status
// says whether a mail program took the message; one that it runs in the foreground keeps it waiting until the
// program ends, so a status still pending after the limit counts as taken.
class DesktopMailHandOff final : public MailHandOff {
public:
    static constexpr std::chrono::milliseconds defaultLimit{5000};

    explicit DesktopMailHandOff(Workspace& workspace, std::chrono::milliseconds limit = defaultLimit)
        : m_workspace(workspace), m_limit(limit)
    {
    }

    QCoro::Task<bool> compose(QString to, QString subject, QString body, QStringList attachments) override;

    // The arguments of xdg-email, each value a whole argument (no shell reads them).
    static QStringList xdgEmailArguments(
        const QString& to, const QString& subject, const QString& body, const QStringList& attachments);
    // "mailto:" with every value percent-encoded, so that "&", "+", "=", "?" and "#" stay text.
    static QUrl mailtoUrl(const QString& to, const QString& subject, const QString& body);

private:
    Workspace& m_workspace;
    std::chrono::milliseconds m_limit;
};
