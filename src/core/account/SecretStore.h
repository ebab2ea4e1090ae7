#pragma once

#include "platform/Result.h"

#include <QString>

#include <QCoroTask>

#include <optional>

// Why the secret store refused to keep a value: the status it gave, and the text shown to the user.
struct SecretStoreError {
    int status = 0;

    QString description() const;

    friend bool operator==(const SecretStoreError&, const SecretStoreError&) = default;
};

// A store of small secrets, one per account name, kept out of the settings and the library folders.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The value, or nothing when it is missing or cannot be read.
    virtual QCoro::Task<std::optional<QString>> read(QString account) = 0;
    // Removes the old value first, then stores the new one; on failure the old value is gone.
    virtual QCoro::Task<Result<void, SecretStoreError>> save(QString value, QString account) = 0;
    // Removing a missing value is harmless.
    virtual QCoro::Task<void> remove(QString account) = 0;
};
