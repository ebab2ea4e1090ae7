#include "FileDigestIndex.h"

#include "TuneFile.h"

void FileDigestIndex::add(TuneFile& file)
{
    m_files.emplace(file.digest().hash(), &file);
}

void FileDigestIndex::remove(const TuneFile& file)
{
    erase(file, file.digest());
}

void FileDigestIndex::move(TuneFile& file, const DigestText& to)
{
    erase(file, file.digest());
    m_files.emplace(to.hash(), &file);
}

void FileDigestIndex::erase(const TuneFile& file, const DigestText& digest)
{
    auto [it, end] = m_files.equal_range(digest.hash());
    for (; it != end; ++it) {
        if (it->second == &file) {
            m_files.erase(it);
            return;
        }
    }
}

QList<std::shared_ptr<TuneFile>> FileDigestIndex::filesWith(const DigestText& digest) const
{
    QList<std::shared_ptr<TuneFile>> found;
    auto [it, end] = m_files.equal_range(digest.hash());
    for (; it != end; ++it) {
        if (it->second->digest() == digest)
            found.append(std::static_pointer_cast<TuneFile>(it->second->shared_from_this()));
    }
    return found;
}
