#pragma once

#include <QObject>

class QLocalServer;

// The one running copy of the program for this user. A later start finds it through a socket in the user's runtime
// folder and asks it to come to the front instead of opening a second window on the same library.
class RunningInstance : public QObject {
    Q_OBJECT

public:
    explicit RunningInstance(QObject* parent = nullptr);
    ~RunningInstance() override;

    static QString socketPath();

    // Asks the running copy to come to the front; true once it has answered, false when none answers in time.
    static bool handOver(int timeoutMilliseconds = 3000);

    // Listens for later starts. A socket left by a copy that ended without closing it is replaced, since nothing
    // answers on it; false when the socket cannot be made (the program then runs without it).
    bool listen();

signals:
    // A later start asked this copy to come to the front.
    void activationRequested();

private:
    void answer();

    QLocalServer* m_server;
};
