#pragma once

#include <QByteArray>

#include <functional>
#include <memory>
#include <vector>

// A reading of a record key cache. The views of its bytes that the cache hands out under a lease (folded search
// texts, sort keys, texts of its block) stay valid for as long as that lease, or a copy of it, is held: meanwhile the
// cache moves none of its bytes and frees none, also when it goes itself; what it lets go is freed when the last
// lease ends, and what it would move together is moved then.
//
// Leases are taken, copied and let go on the context's thread; worker threads may read the views while that thread
// holds one. Taking one costs a count and a shared pointer's copy: one per pass over the records, never one per
// record.
class KeyLease {
public:
    // What the leases of one cache share with it.
    class Keeper {
    public:
        bool leased() const { return m_count > 0; }
        // Frees the bytes at once when no lease is out, otherwise when the last one ends.
        void retire(QByteArray bytes);
        // Called on the cache's behalf when the last lease ends, for the moves it put off; none once it is gone.
        void setReleased(std::function<void()> released) { m_released = std::move(released); }

    private:
        friend class KeyLease;
        int m_count = 0;
        std::vector<QByteArray> m_retired;
        std::function<void()> m_released;
    };

    KeyLease() = default;
    explicit KeyLease(std::shared_ptr<Keeper> keeper);
    KeyLease(const KeyLease& other);
    KeyLease(KeyLease&& other) noexcept = default;
    KeyLease& operator=(KeyLease other) noexcept;
    ~KeyLease();

    // Whether this lease is one of the cache's that keeps with keeper.
    bool holds(const Keeper& keeper) const { return m_keeper.get() == &keeper; }

private:
    void release();

    std::shared_ptr<Keeper> m_keeper;
};
