#pragma once

#include "store/DigestText.h"

#include <QList>

#include <memory>
#include <unordered_map>

class TuneFile;

// The live tune files of a context by the SHA-256 of their content, so that the files holding a digest are found
// without reading the hundreds of thousands of files a busy library holds. The context keeps it as files are
// inserted, deleted or get another digest. Entries are keyed by the digest's first eight bytes (a number of 8 bytes
// per file rather than a text of 64 characters), and a lookup compares the whole digests.
class FileDigestIndex {
public:
    void add(TuneFile& file);
    void remove(const TuneFile& file);
    // The file's digest is about to change from its present one to the one given.
    void move(TuneFile& file, const DigestText& to);

    // The files whose digest is exactly this one, in no particular order.
    QList<std::shared_ptr<TuneFile>> filesWith(const DigestText& digest) const;
    qsizetype size() const { return qsizetype(m_files.size()); }

private:
    void erase(const TuneFile& file, const DigestText& digest);

    std::unordered_multimap<quint64, TuneFile*> m_files;
};
