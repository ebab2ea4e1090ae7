#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class Workspace;

// Opens a new message in the desktop's mail program, for the user to finish and send there.
class MailHandOff {
public:
    virtual ~MailHandOff() = default;

    // False when no mail program could be reached. to is used only when it is one valid address.
    virtual bool compose(const QString& to, const QString& subject, const QString& body, const QStringList& attachments)
        = 0;
};

// xdg-email when the desktop has it (it passes the files on to the programs that take them), else a "mailto:" link,
// which carries no files: the first one is then shown in the file manager for the user to add.
class DesktopMailHandOff final : public MailHandOff {
public:
    explicit DesktopMailHandOff(Workspace& workspace) : m_workspace(workspace) { }

    bool compose(
        const QString& to, const QString& subject, const QString& body, const QStringList& attachments) override;

    // The arguments of xdg-email, each value a whole argument (no shell reads them).
    static QStringList xdgEmailArguments(
        const QString& to, const QString& subject, const QString& body, const QStringList& attachments);
    // "mailto:" with every value percent-encoded, so that "&", "+", "=", "?" and "#" stay text.
    static QUrl mailtoUrl(const QString& to, const QString& subject, const QString& body);

private:
    Workspace& m_workspace;
};
