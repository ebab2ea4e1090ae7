#include "TempLibrary.h"

#include "TestStore.h"

#include <QDir>
#include <QFile>

TempLibrary::TempLibrary(const FileStore::LibraryID& id)
{
    if (!m_dir.isValid())
        return;
    FileStore::setRootFolder(m_dir.filePath(QStringLiteral("Mervalon")));
    FileStore::activate(id);
    QDir().mkpath(sources());
    m_context = TestStore::open(FileStore::appFolder());
}

TempLibrary::~TempLibrary()
{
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
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}
