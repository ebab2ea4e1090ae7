/*
 * Builds a temporary application folder with one library and opens its store, which lives until
 * close or the destructor.
 */
#include "TempLibrary.h"

#include "TestStore.h"

#include <QDir>
#include <QFile>

TempLibrary::TempLibrary(const LibraryID& id)
{
    // Without a temporary folder no store is opened, and isValid stays false.
    if (!m_dir.isValid())
        return;
    m_folder = FileStore::libraryFolder(root(), id);
    // The library's folder has to exist before the store is opened in it.
    QDir().mkpath(m_folder);
    QDir().mkpath(sources());
    m_context = TestStore::open(m_folder, id);
}

QString TempLibrary::root() const
{
    return m_dir.filePath(QStringLiteral("Mervalon"));
}

QString TempLibrary::files() const
{
    const QString files = FileStore::filesFolder(m_folder);
    QDir().mkpath(files);
    return files;
}

TempLibrary::~TempLibrary()
{
    // Closes the store while its folder still exists; m_dir deletes the folder only after this
    // body.
    m_context.reset();
}

QString TempLibrary::sources() const
{
    return m_dir.filePath(QStringLiteral("Sources"));
}

QString TempLibrary::source(const QString& name, const QByteArray& content) const
{
    const QString path = QDir(sources()).filePath(name);
    QFile file(path);
    // A short write counts as a failure too, and gives a null path.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}
