#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

// An e-mail prepared for a client and not sent yet. The send-mail sheet edits its texts and, once the e-mail has
// left, calls onSent: true when the server sent it, false when it was handed to the desktop's mail program.
struct MailDraft {
    QUuid id = QUuid::createUuid(); // a new sheet for every draft
    QString to; // may be empty: the sheet waits for the user to type one
    QString subject;
    QString body; // lines separated by single line feeds
    QStringList attachments; // paths of the PDF files, in order
    std::function<void(bool sentByServer)> onSent;
};
