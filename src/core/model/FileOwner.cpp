/*
 * Sends each call to whichever record the variant holds; the visiting calls dereference it, so an
 * owner must be built from a non-null pointer.
 */
#include "FileOwner.h"

#include "Job.h"
#include "TuneFile.h"
#include "Vehicle.h"

std::shared_ptr<Vehicle> FileOwner::vehicle() const
{
    const auto* owner = std::get_if<std::shared_ptr<Vehicle>>(&m_owner);
    // When the variant holds a job, get_if gives null and the caller gets an empty pointer.
    return owner ? *owner : nullptr;
}

std::shared_ptr<Job> FileOwner::job() const
{
    const auto* owner = std::get_if<std::shared_ptr<Job>>(&m_owner);
    return owner ? *owner : nullptr;
}

ModelContext* FileOwner::modelContext() const
{
    return std::visit([](const auto& owner) { return owner->modelContext(); }, m_owner);
}

QList<std::shared_ptr<TuneFile>> FileOwner::files() const
{
    return std::visit([](const auto& owner) { return owner->files(); }, m_owner);
}

QList<std::shared_ptr<TuneFile>> FileOwner::files(FileKind kind) const
{
    return TuneFile::ofKind(files(), kind);
}

void FileOwner::append(const std::shared_ptr<TuneFile>& file) const
{
    std::visit([&file](const auto& owner) { owner->appendFile(file); }, m_owner);
}
