#include "RecordArena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

// Blocks are reserved in address space only: the system gives them pages as records fill them.
constexpr std::size_t blockSize = std::size_t(32) << 20;
// A huge page of x86-64 and of most 64-bit systems; blocks start on one so that the system can use them whole.
constexpr std::size_t hugePage = std::size_t(2) << 20;

char* alignUp(char* at, std::size_t alignment)
{
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    return reinterpret_cast<char*>((address + alignment - 1) & ~std::uintptr_t(alignment - 1));
}

} // namespace

RecordArena* RecordArena::open()
{
    return new RecordArena();
}

void RecordArena::close()
{
    // What the last block did not hand out is never used: its pages go back, the huge page the last records lie in
    // included (the system then keeps of it the small pages they touch).
    if (m_next) {
        static const auto smallPage = std::size_t(sysconf(_SC_PAGESIZE));
        char* const unused = alignUp(m_next, smallPage);
        if (unused < m_end)
            madvise(unused, std::size_t(m_end - unused), MADV_DONTNEED);
        m_next = m_end;
    }
    release();
}

RecordArena::~RecordArena()
{
    for (const Block& block : m_blocks)
        munmap(block.start, block.size);
}

void RecordArena::addBlock(std::size_t atLeast)
{
    const std::size_t size = std::max(blockSize, (atLeast + hugePage - 1) / hugePage * hugePage);
    void* mapped
        = mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    // Only the aligned part is kept.
    char* const raw = static_cast<char*>(mapped);
    char* const start = alignUp(raw, hugePage);
    if (start > raw)
        munmap(raw, std::size_t(start - raw));
    char* const end = start + size;
    if (raw + size + hugePage > end)
        munmap(end, std::size_t(raw + size + hugePage - end));
    // A hint: where huge pages are off or unknown the block works with small pages.
    madvise(start, size, MADV_HUGEPAGE);
    m_blocks.push_back({start, size});
    m_next = start;
    m_end = end;
}

void* RecordArena::take(std::size_t bytes, std::size_t alignment)
{
    char* at = m_next ? alignUp(m_next, alignment) : nullptr;
    if (!at || at + bytes > m_end) {
        addBlock(bytes + alignment);
        at = alignUp(m_next, alignment);
    }
    m_next = at + bytes;
    m_holds.fetch_add(1, std::memory_order_relaxed);
    return at;
}

void RecordArena::release()
{
    if (m_holds.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

RecordArenas::~RecordArenas()
{
    for (RecordArena* arena : m_all)
        arena->close();
}

RecordArena* RecordArenas::borrow()
{
    const std::lock_guard lock(m_mutex);
    if (!m_free.empty()) {
        RecordArena* arena = m_free.back();
        m_free.pop_back();
        return arena;
    }
    m_all.push_back(RecordArena::open());
    return m_all.back();
}

void RecordArenas::giveBack(RecordArena* arena)
{
    const std::lock_guard lock(m_mutex);
    m_free.push_back(arena);
}
