/*
 * Keeps secrets in a map and answers through coroutines that finish without waiting for anything.
 */
#include "MemorySecretStore.h"

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString account)
{
    // Tells an absent account from one whose stored value is empty.
    if (!m_values.contains(account))
        co_return std::nullopt;
    co_return m_values.value(account);
}

QCoro::Task<Result<void, SecretStoreError>> MemorySecretStore::save(QString value, QString account)
{
    // Removed before the refusal check, so a refused save leaves the account without its old
    // value.
    m_values.remove(account);
    if (m_refusal != 0)
        co_return SecretStoreError{m_refusal};
    m_values.insert(account, value);
    co_return Result<void, SecretStoreError>();
}

QCoro::Task<void> MemorySecretStore::remove(QString account)
{
    m_values.remove(account);
    co_return;
}
