#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

// SHA-256 through the system's libcrypto, which uses the processor's SHA instructions where they exist. Fed in
// pieces with add(), then read once as 64 lower-case hexadecimal characters.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(QByteArrayView bytes);
    QString hex();

    // The digest of bytes held whole.
    static QString hex(QByteArrayView bytes);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};
