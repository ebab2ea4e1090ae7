#pragma once

#include "mail/MailHandOff.h"

#include <QList>
#include <QString>
#include <QStringList>

// A mail program that remembers each message it was given, or that is missing.
class FakeMailHandOff final : public MailHandOff {
public:
    struct Message {
        QString to;
        QString subject;
        QString body;
        QStringList attachments;
    };

    QList<Message> composed;
    bool available = true;

    QCoro::Task<bool> compose(QString to, QString subject, QString body, QStringList attachments) override
    {
        if (!available)
            co_return false;
        composed.append({to, subject, body, attachments});
        co_return true;
    }
};
