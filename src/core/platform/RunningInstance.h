#pragma once

#include <QLockFile>
#include <QObject>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QTimer;

// The one running copy of the program for this user. The copy that holds the lock in the user's private folder
// serves a socket there; a later start asks it to come to the front instead of opening a second window on the same
// library. Only a folder that belongs to this user and that nobody else can enter is used, and only a peer of this
// user is spoken to.
class RunningInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        // This copy holds the lock and serves later starts.
        ours,
        // A running copy answered and came to the front.
        handedOver,
        // A running copy holds the lock but did not answer in time.
        noAnswer,
        // No folder or peer can be trusted: this copy runs on its own, without hand-over.
        alone,
    };

    explicit RunningInstance(QObject* parent = nullptr);
    ~RunningInstance() override;

    // XDG_RUNTIME_DIR when it is this user's and mode 0700; otherwise a folder of the user's cache made 0700; empty
    // when neither can be trusted.
    static QString folder();
    static QString socketPath();

    // Asks the running copy to come to the front; true once it has answered, false when none answers in time or the
    // one at the other end is not this user.
    static bool handOver(int timeoutMilliseconds = 3000);

    // Takes the lock and serves later starts; a running copy that is still building its window is waited for, up to
    // the time-out. Called before anything else is built.
    Claim claim(int timeoutMilliseconds = 10000);

    // Takes the lock when it is free (or left by a copy that has ended) and serves later starts; false when another
    // copy holds it or nothing can be trusted.
    bool listen();

signals:
    // A later start asked this copy to come to the front.
    void activationRequested();

private:
    bool takeOverAbandoned();
    bool serve();
    void answer();
    void read(QLocalSocket* socket);

    QLocalServer* m_server;
    QTimer* m_watch;
    std::unique_ptr<QLockFile> m_lock;
    QString m_socketPath;
    int m_held = 0;
};
