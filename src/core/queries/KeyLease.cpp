/*
 * Counts the leases out on a shared keeper; as the last one ends, the bytes retired meanwhile are
 * freed and the released callback runs.
 */
#include "KeyLease.h"

#include <utility>

void KeyLease::Keeper::retire(QByteArray bytes)
{
    if (leased() && !bytes.isNull())
        m_retired.push_back(std::move(bytes));
}

KeyLease::KeyLease(std::shared_ptr<Keeper> keeper) : m_keeper(std::move(keeper))
{
    if (m_keeper)
        ++m_keeper->m_count;
}

KeyLease::KeyLease(const KeyLease& other) : KeyLease(other.m_keeper)
{
}

KeyLease& KeyLease::operator=(KeyLease other) noexcept
{
    // The lease held before ends with the parameter, so self-assignment takes the count from 1 to
    // 2 and back, never to 0.
    std::swap(m_keeper, other.m_keeper);
    return *this;
}

KeyLease::~KeyLease()
{
    release();
}

void KeyLease::release()
{
    if (!m_keeper || --m_keeper->m_count > 0)
        return;
    // The moves put off may retire nothing more: no lease is out while they run.
    const std::vector<QByteArray> retired = std::exchange(m_keeper->m_retired, {});
    if (m_keeper->m_released)
        m_keeper->m_released();
}
