#pragma once

#include "library/FileStore.h"
#include "model/ModelContext.h"

#include <QTemporaryDir>

#include <memory>

// An application folder of its own in a temporary folder, with one library's store open (automatic save off), and a
// folder beside it for the files a user would pick. Everything goes when it is destroyed.
class TempLibrary {
public:
    explicit TempLibrary(const LibraryID& id = LibraryID::local());
    ~TempLibrary();

    // False (with the reason in the test log) when the store could not be opened.
    bool isValid() const { return m_context != nullptr; }
    ModelContext& context() const { return *m_context; }
    // The temporary folder that holds everything.
    QString path() const { return m_dir.path(); }
    // The application folder, the library's folder in it and that library's "Files" folder (created on every read).
    QString root() const;
    QString folder() const { return m_folder; }
    QString files() const;
    // A folder outside the library for source files.
    QString sources() const;
    // Writes a source file of that name and content and gives its path.
    QString source(const QString& name, const QByteArray& content) const;

    // Closes the store, writing what is pending.
    void close() { m_context.reset(); }

private:
    QTemporaryDir m_dir;
    QString m_folder;
    std::unique_ptr<ModelContext> m_context;
};
