#pragma once

#include <QString>

#include <optional>

// Identifiers and names that come from outside (the server, a pulled record, a dropped file) become paths only
// through these functions: a uuid must be a canonical UUID, a name one safe component, and the resolved path must
// stay inside the library's "Files" folder. Removal only ever deletes a strict descendant of that folder.
namespace SafePath {

// The 8-4-4-4-12 hexadecimal form, without braces.
bool isCanonicalUuid(const QString& text);

// One name that cannot leave its folder: not empty, not "." or "..", without "/", "\", ":" or control characters.
bool isSafeComponent(const QString& name);

// The folder of one stored file: files / uuid.
std::optional<QString> fileFolder(const QString& filesFolder, const QString& uuid);

// A name that no file system takes whole (longer than 255 bytes in UTF-8) lies on disk under its name cut by
// SafeName::fit, so that every caller finds it at the same place.

// A stored file from its stored path, "<uuid>/<name>": files / uuid / name.
std::optional<QString> storedFile(const QString& filesFolder, const QString& storedPath);

// The receipt folder of an expense: files / "depenses" / uuid.
std::optional<QString> receiptFolder(const QString& filesFolder, const QString& expenseUuid);

// The receipt of an expense: files / "depenses" / uuid / name.
std::optional<QString> receiptFile(const QString& filesFolder, const QString& expenseUuid, const QString& name);

// True when path lies strictly inside folder once symbolic links are resolved (the path need not exist yet).
bool isStrictlyInside(const QString& folder, const QString& path);

// Removes a file, a symbolic link or a folder with its content, only when it lies strictly inside filesFolder; a
// symbolic link is removed itself, never what it points to. True when nothing is left at path.
bool remove(const QString& filesFolder, const QString& path);

} // namespace SafePath
