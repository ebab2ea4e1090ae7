#pragma once

#include "platform/Result.h"

#include <QString>

#include <utility>

// Why a store could not be opened or saved. message() is the French text shown to the user; detail() holds the
// database's own words, kept for the message.
class StoreError {
public:
    enum class Code {
        folderMissing, // the library folder does not exist
        cannotOpen, // the file exists but cannot be opened or created
        notAStore, // the file belongs to another program
        unsupportedVersion, // a store of another schema version
        damaged, // a store whose content cannot be read
        readOnly, // the file or its folder cannot be written
        inUse, // another program holds the file locked
        openElsewhere, // another process of Mervalon has the library open
        saveFailed, // the changes could not be written; they stay pending
    };

    explicit StoreError(Code code, QString detail = {}) : m_code(code), m_detail(std::move(detail)) { }

    Code code() const { return m_code; }
    const QString& detail() const { return m_detail; }
    QString message() const;

    friend bool operator==(const StoreError&, const StoreError&) = default;

private:
    Code m_code;
    QString m_detail;
};
