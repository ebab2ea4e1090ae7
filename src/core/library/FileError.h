#pragma once

#include <QString>

#include <optional>
#include <utility>

// A failed file operation of the library, with the French message the screens show. Qt's own error texts are
// English and are not shown.
struct FileError {
    enum class Code {
        invalidName, // a file name that cannot become a path
        invalidIdentifier, // a uuid that is not a canonical UUID
        cannotCreateFolder,
        cannotRead,
        cannotWrite,
        cannotCopy,
        sameFile, // export onto the stored file itself
        backupExists, // a backup of the same minute in the same folder
        backupInsideLibrary,
        notSaved, // the pending changes could not be saved before the backup
        receiptChanged, // a receipt's bytes are not those its expense recorded (path: the expense's name)
    };

    Code code;
    QString path; // the file or folder concerned (for notSaved: the store's own message)

    QString message() const;
    friend bool operator==(const FileError&, const FileError&) = default;
};

// The value of a file operation, or its error.
template <typename T> class FileResult {
public:
    FileResult(T value) : m_value(std::move(value)) { }
    FileResult(FileError error) : m_error(std::move(error)) { }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T& operator*() const& { return *m_value; }
    const T* operator->() const { return &*m_value; }
    const FileError& error() const { return *m_error; }

private:
    std::optional<T> m_value;
    std::optional<FileError> m_error;
};

template <> class FileResult<void> {
public:
    FileResult() = default;
    FileResult(FileError error) : m_error(std::move(error)) { }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const FileError& error() const { return *m_error; }

private:
    std::optional<FileError> m_error;
};
