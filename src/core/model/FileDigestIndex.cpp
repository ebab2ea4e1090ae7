#include "FileDigestIndex.h"

#include "TuneFile.h"

#include <algorithm>
#include <bit>

namespace {

constexpr std::size_t smallestCapacity = 16;

// The places a table needs for this many files, at most three quarters taken.
std::size_t capacityFor(std::size_t count)
{
    return std::bit_ceil(std::max(smallestCapacity, count + count / 3 + 1));
}

} // namespace

void FileDigestIndex::add(TuneFile& file)
{
    insert(file, file.digest().hash());
}

void FileDigestIndex::remove(const TuneFile& file)
{
    erase(file, file.digest().hash());
}

void FileDigestIndex::move(TuneFile& file, const DigestText& to)
{
    erase(file, file.digest().hash());
    insert(file, to.hash());
}

void FileDigestIndex::reserve(std::size_t count)
{
    if (capacityFor(count) > m_slots.size())
        rehash(capacityFor(count));
}

// The digest's first bytes are already evenly spread, but a text that is no digest hashes less well: the
// multiplication spreads both over the table's high bits.
std::size_t FileDigestIndex::home(quint64 hash) const
{
    return std::size_t((hash * 0x9E3779B97F4A7C15ULL) >> m_shift);
}

void FileDigestIndex::insert(TuneFile& file, quint64 hash)
{
    if ((m_count + 1) * 4 > m_slots.size() * 3)
        rehash(std::max(smallestCapacity, m_slots.size() * 2));
    std::size_t slot = home(hash);
    while (m_slots[slot])
        slot = next(slot);
    m_slots[slot] = &file;
    ++m_count;
}

// Each file after the one taken out moves back into the gap unless that would put it before its own place: the
// places stay such that a search from any digest's place meets all its files before an empty place.
void FileDigestIndex::erase(const TuneFile& file, quint64 hash)
{
    if (m_slots.empty())
        return;
    std::size_t gap = home(hash);
    while (m_slots[gap] != &file) {
        if (!m_slots[gap])
            return;
        gap = next(gap);
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = next(gap); m_slots[slot]; slot = next(slot)) {
        const std::size_t own = home(m_slots[slot]->digest().hash());
        if (((slot - own) & mask) >= ((slot - gap) & mask)) {
            m_slots[gap] = m_slots[slot];
            gap = slot;
        }
    }
    m_slots[gap] = nullptr;
    --m_count;
}

void FileDigestIndex::rehash(std::size_t capacity)
{
    std::vector<TuneFile*> files;
    files.swap(m_slots);
    m_slots.assign(capacity, nullptr);
    m_shift = 64 - std::countr_zero(capacity);
    m_count = 0;
    for (TuneFile* file : files) {
        if (file)
            insert(*file, file->digest().hash());
    }
}

QList<std::shared_ptr<TuneFile>> FileDigestIndex::filesWith(const DigestText& digest) const
{
    QList<std::shared_ptr<TuneFile>> found;
    if (m_slots.empty())
        return found;
    for (std::size_t slot = home(digest.hash()); m_slots[slot]; slot = next(slot)) {
        if (m_slots[slot]->digest() == digest)
            found.append(std::static_pointer_cast<TuneFile>(m_slots[slot]->shared_from_this()));
    }
    return found;
}
