#pragma once

#include "platform/Sha256.h"

#include <QFile>
#include <QIODevice>
#include <QString>

#include <memory>

// A stored file read as the body of an upload: once, from its start to its end, hashing what it gives out. It gives
// out its last bytes only when the whole content has the size and the digest that its record names; otherwise that
// read fails and changed() says why, so that no request ever carries a content other than the one its digest names.
// The size is the record's, which is the length the request announces; a file of another size on disk fails to open.
//
// Qt may still ask a body for a block after its reply has ended: a body is deleted through the event loop
// (DeleteLater), after its reply.
class ContentReader final : public QIODevice {
public:
    ContentReader(const QString& path, qint64 size, const QString& digest);
    ~ContentReader() override;

    // False when the file cannot be read, or changed() at once. Only a regular file is opened, and
    // never through a link: a pipe, a device, a folder or a link in its place is refused without waiting on it.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override;
    // Only back to the start, where the digest starts over.
    bool seek(qint64 position) override;

    // The file on disk is not the content of the record: another size, bytes that end early or another digest.
    bool changed() const { return m_changed; }
    // The whole content was given out and matched the record.
    bool complete() const { return m_complete; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    void restart();
    bool openRegularFile();

    QFile m_file;
    QString m_digest;
    std::unique_ptr<Sha256> m_hash;
    qint64 m_size = 0;
    bool m_changed = false;
    bool m_complete = false;
};
