/*
 * Opens a store and wraps its context in an object that owns it and passes on its notice of saves.
 */
#include "OpenLibrary.h"

#include "library/FileStore.h"
#include "model/ModelContext.h"

Result<std::unique_ptr<OpenLibrary>, StoreError> OpenLibrary::open(const QString& folder, const LibraryID& identity)
{
    auto opened = ModelContext::open(folder, identity);
    if (!opened)
        return opened.error();
    return std::make_unique<OpenLibrary>(std::move(opened).value());
}

// The parameter is empty once moved, so the folder is read through m_context, which is declared,
// and so initialised, before m_folder.
OpenLibrary::OpenLibrary(std::unique_ptr<ModelContext> context, QObject* parent)
    : QObject(parent), m_context(std::move(context)), m_folder(m_context->folder())
{
    connect(m_context.get(), &ModelContext::saved, this, &OpenLibrary::saved);
}

OpenLibrary::~OpenLibrary() = default;

const std::optional<LibraryID>& OpenLibrary::identity() const
{
    return m_context->identity();
}

QString OpenLibrary::filesFolder() const
{
    return FileStore::filesFolder(*m_context);
}
