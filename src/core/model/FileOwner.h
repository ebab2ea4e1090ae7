#pragma once

#include "FileKind.h"

#include <QList>

#include <memory>
#include <variant>

class Job;
class ModelContext;
class TuneFile;
class Vehicle;

// The job or the vehicle that files hang on, so that file zones work the same way for both. A plain value; not
// stored.
class FileOwner {
public:
    FileOwner(std::shared_ptr<Vehicle> vehicle) : m_owner(std::move(vehicle)) { }
    FileOwner(std::shared_ptr<Job> job) : m_owner(std::move(job)) { }

    // The owner of the case, none for the other case.
    std::shared_ptr<Vehicle> vehicle() const;
    std::shared_ptr<Job> job() const;

    // The context the owner lives in; none once it has left it.
    ModelContext* modelContext() const;

    // The owner's own files: a job's files do not include its vehicle's, nor the reverse.
    QList<std::shared_ptr<TuneFile>> files() const;
    // Of one kind, oldest first.
    QList<std::shared_ptr<TuneFile>> files(FileKind kind) const;
    // Links the file to the owner; its other link stays as it was.
    void append(const std::shared_ptr<TuneFile>& file) const;

    friend bool operator==(const FileOwner&, const FileOwner&) = default;

private:
    std::variant<std::shared_ptr<Vehicle>, std::shared_ptr<Job>> m_owner;
};
