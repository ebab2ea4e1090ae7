#pragma once

#include "platform/Result.h"

#include <QString>

// Makes a folder and the folders missing above it, and says why it could not, which QDir::mkpath does not.
namespace FolderCreation {

struct Failure {
    enum class Reason {
        readOnly, // the disk is mounted read-only
        noSpace, // the disk or the user's quota is full
        notAllowed, // no right to write in the folder above
        fileInTheWay, // a file has the name of a folder on the way
        other,
    };

    Reason reason = Reason::other;
    QString folder; // the folder asked for
    QString stoppedAt; // the folder that could not be made, or the file in the way

    // The French text the screens show, with the folder's path and the reason.
    QString message() const;
    friend bool operator==(const Failure&, const Failure&) = default;
};

// The reason for an errno value of mkdir().
Failure::Reason reasonOf(int error);

Result<void, Failure> make(const QString& path);

} // namespace FolderCreation
