#pragma once

#include "SecretStore.h"

// The session token in the desktop's Secret Service, through QtKeychain. Never falls back to a plain-text file.
class Keychain final : public SecretStore {
public:
    static inline const QString service = QStringLiteral("tessavo.Mervalon.espace-pro");
    static inline const QString tokenAccount = QStringLiteral("token");

    QCoro::Task<std::optional<QString>> read(QString account) override;
    QCoro::Task<Result<void, SecretStoreError>> save(QString value, QString account) override;
    QCoro::Task<void> remove(QString account) override;
};
