#pragma once

#include <QObject>

#include <atomic>

// The documents of an accounting package written so far, out of all of them. The export reports from its worker
// thread; changed is delivered on the thread the object lives in, so a sheet can show it.
class ExportProgress final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    int done() const { return m_done.load(); }
    int total() const { return m_total.load(); }

    // Safe from any thread.
    void report(int done, int total);

signals:
    void changed(int done, int total);

private:
    std::atomic<int> m_done = 0;
    std::atomic<int> m_total = 0;
};
