#pragma once

#include "platform/Sha256.h"

#include <QFile>
#include <QIODevice>
#include <QString>

#include <memory>

// A stored file read as the body of an upload: in blocks, as the request takes them, hashing what it gives out.
// The network may read it again from its start (to send the request again); the digest then starts over. The size is
// the one the file had when it was opened, which is the length the request announces: the network asks for it at
// every block, and asking the file system each time costs as much as reading the block.
//
// Qt may still ask a body for a block after its reply has ended (a connection that closed while the body went out, a
// request sent again): a body is deleted through the event loop (DeleteLater), after its reply.
class ContentReader final : public QIODevice {
public:
    explicit ContentReader(const QString& path);
    ~ContentReader() override;

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 position) override;

    // The digest of the whole content once it was read from start to end in one pass; empty before.
    QString digest() const { return m_digest; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    void restart();

    QFile m_file;
    std::unique_ptr<Sha256> m_hash;
    qint64 m_size = 0;
    qint64 m_hashed = 0; // the bytes from the start that the digest covers
    QString m_digest;
};
