#pragma once

#include "platform/Result.h"

#include <QString>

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
        writtenNotOpened, // the file was written, but no application of the desktop opened it
    };

    Code code;
    QString path; // the file or folder concerned (for notSaved: the store's own message)

    QString message() const;
    friend bool operator==(const FileError&, const FileError&) = default;
};

template <typename T> using FileResult = Result<T, FileError>;
