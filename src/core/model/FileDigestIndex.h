#pragma once

#include "store/DigestText.h"

#include <QList>

#include <cstddef>
#include <memory>
#include <vector>

class TuneFile;

// The live tune files of a context by the SHA-256 of their content, so that the files holding a digest are found
// without reading the hundreds of thousands of files a busy library holds. The context keeps it as files are
// inserted, deleted or get another digest. The files lie in one open table, placed by their digest's first eight
// bytes and found again by probing the next places: an entry costs one pointer, where a node of a hash map cost
// about forty bytes, and a lookup compares the whole digests.
class FileDigestIndex {
public:
    void add(TuneFile& file);
    void remove(const TuneFile& file);
    // The file's digest is about to change from its present one to the one given.
    void move(TuneFile& file, const DigestText& to);
    // Room for this many files without growing.
    void reserve(std::size_t count);

    // The files whose digest is exactly this one, in no particular order.
    QList<std::shared_ptr<TuneFile>> filesWith(const DigestText& digest) const;
    qsizetype size() const { return qsizetype(m_count); }

private:
    std::size_t home(quint64 hash) const;
    std::size_t next(std::size_t slot) const { return (slot + 1) & (m_slots.size() - 1); }
    void insert(TuneFile& file, quint64 hash);
    void erase(const TuneFile& file, quint64 hash);
    void rehash(std::size_t capacity);

    // A power of two of places, at most three quarters taken; an empty place ends every search.
    std::vector<TuneFile*> m_slots;
    std::size_t m_count = 0;
    int m_shift = 64;
};
