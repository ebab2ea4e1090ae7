#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// Memory for the records that opening a store makes, hundreds of thousands at once. It is taken from the system in
// large blocks that may be backed by huge pages, and handed out in order: no allocator call per record, and a few
// hundred page faults where small pages would take tens of thousands. The memory of one record is not reused when
// the record goes; each block goes back to the system once its arena is closed and the last record made in it is
// gone.
//
// One thread takes from an arena at a time; records made in it may be destroyed on any thread.
class RecordArena {
public:
    // An open arena: close() it once no more records are made in it.
    static RecordArena* open();
    void close();

    void* take(std::size_t bytes, std::size_t alignment);
    void release(); // one record made in it is gone

    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

private:
    RecordArena() = default;
    ~RecordArena();
    void addBlock(std::size_t atLeast);

    struct Block {
        char* start;
        std::size_t size;
    };

    std::atomic<std::size_t> m_holds{1}; // the records made in it, and the one of whoever makes them until close()
    std::vector<Block> m_blocks;
    char* m_next = nullptr;
    char* m_end = nullptr;
};

// Lends arenas to the threads of one store load: a thread borrows one for each slice it reads and gives it back for
// the next slice, so that the load uses no more arenas than threads. Closes them all when it goes.
class RecordArenas {
public:
    RecordArenas() = default;
    ~RecordArenas();
    RecordArenas(const RecordArenas&) = delete;
    RecordArenas& operator=(const RecordArenas&) = delete;

    RecordArena* borrow();
    void giveBack(RecordArena* arena);

private:
    std::mutex m_mutex;
    std::vector<RecordArena*> m_free;
    std::vector<RecordArena*> m_all;
};

// The allocator of std::allocate_shared for a record made in an arena: the record and its counts in one piece.
template <class T> class RecordAllocator {
public:
    using value_type = T;

    explicit RecordAllocator(RecordArena* arena) : m_arena(arena) { }
    template <class U> RecordAllocator(const RecordAllocator<U>& other) : m_arena(other.arena()) { }

    T* allocate(std::size_t count) { return static_cast<T*>(m_arena->take(count * sizeof(T), alignof(T))); }
    void deallocate(T*, std::size_t) { m_arena->release(); }

    RecordArena* arena() const { return m_arena; }
    template <class U> bool operator==(const RecordAllocator<U>& other) const { return m_arena == other.arena(); }

private:
    RecordArena* m_arena;
};
