#pragma once

#include "platform/Panels.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <optional>

// Panels answered in advance: each panel takes the next answer given for its kind, and a panel with no answer left
// is cancelled. Every request is kept, so that a test checks what the user would have been asked.
class FakePanels final : public Panels {
public:
    void answerSave(const QString& path) { m_saveAnswers.enqueue(path); }
    void answerOpen(const QStringList& paths) { m_openAnswers.enqueue(paths); }

    const QList<SaveRequest>& saveRequests() const { return m_saveRequests; }
    const QList<OpenRequest>& openRequests() const { return m_openRequests; }

    QCoro::Task<std::optional<QString>> save(SaveRequest request) override
    {
        m_saveRequests.append(request);
        co_return m_saveAnswers.isEmpty() ? std::nullopt : std::optional<QString>(m_saveAnswers.dequeue());
    }

    QCoro::Task<QStringList> open(OpenRequest request) override
    {
        m_openRequests.append(request);
        co_return m_openAnswers.isEmpty() ? QStringList() : m_openAnswers.dequeue();
    }

private:
    QQueue<QString> m_saveAnswers;
    QQueue<QStringList> m_openAnswers;
    QList<SaveRequest> m_saveRequests;
    QList<OpenRequest> m_openRequests;
};
