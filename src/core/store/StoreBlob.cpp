/*
 * Writes a map of counters as a count followed by key and value pairs, and reads it back, giving
 * nothing when bytes are lacking or left over.
 */
#include "StoreBlob.h"

namespace {

// The text pool column of the counters' names.
constexpr int counterColumn = 1200;

} // namespace

namespace StoreBlob {

QByteArray fromCounters(const QMap<QString, qint64>& counters)
{
    Writer out;
    out.u32(quint32(counters.size()));
    for (auto it = counters.begin(); it != counters.end(); ++it) {
        out.text(it.key());
        out.i64(it.value());
    }
    return out.bytes;
}

std::optional<QMap<QString, qint64>> toCounters(QByteArrayView bytes, TextPool& pool)
{
    Reader in(bytes, pool);
    const quint32 count = in.u32();
    QMap<QString, qint64> counters;
    // A damaged count cannot keep the loop running once the bytes have run out.
    for (quint32 i = 0; i < count && in.ok(); ++i) {
        // Read in its own statement because the evaluation order of function arguments is
        // unspecified.
        const QString key = in.text(counterColumn);
        counters.insert(key, in.i64());
    }
    return whenComplete(in, counters);
}

} // namespace StoreBlob
