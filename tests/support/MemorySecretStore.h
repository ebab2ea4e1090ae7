#pragma once

#include "account/SecretStore.h"

#include <QMap>

// A secret store in memory, with a switch that makes it refuse to save.
class MemorySecretStore final : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString account) override;
    QCoro::Task<Result<void, SecretStoreError>> save(QString value, QString account) override;
    QCoro::Task<void> remove(QString account) override;

    // Makes every save fail with this status (0: saves succeed again).
    void refuseSaves(int status) { m_refusal = status; }
    const QMap<QString, QString>& values() const { return m_values; }
    void set(const QString& account, const QString& value) { m_values.insert(account, value); }

private:
    QMap<QString, QString> m_values;
    int m_refusal = 0;
};
