#pragma once

#include "BillingDocument.h"
#include "Client.h"
#include "Job.h"
#include "Links.h"
#include "TuneFile.h"
#include "Vehicle.h"
#include "store/FieldVisitor.h"

// The five link pairs of the schema, for Links. Each list side owns the delete rule: every list cascades except
// Client.documents, which only detaches its documents.

struct ClientVehicles {
    using Parent = Client;
    using Child = Vehicle;
    static QList<std::shared_ptr<Vehicle>>& list(Client& client) { return client.m_vehicles; }
    static std::weak_ptr<Client>& inverse(Vehicle& vehicle) { return vehicle.m_client; }
};

struct ClientDocuments {
    using Parent = Client;
    using Child = BillingDocument;
    static QList<std::shared_ptr<BillingDocument>>& list(Client& client) { return client.m_documents; }
    static std::weak_ptr<Client>& inverse(BillingDocument& document) { return document.m_client; }
};

struct VehicleJobs {
    using Parent = Vehicle;
    using Child = Job;
    static QList<std::shared_ptr<Job>>& list(Vehicle& vehicle) { return vehicle.m_jobs; }
    static std::weak_ptr<Vehicle>& inverse(Job& job) { return job.m_vehicle; }
};

struct VehicleFiles {
    using Parent = Vehicle;
    using Child = TuneFile;
    static QList<std::shared_ptr<TuneFile>>& list(Vehicle& vehicle) { return vehicle.m_files; }
    static std::weak_ptr<Vehicle>& inverse(TuneFile& file) { return file.m_vehicle; }
};

struct JobFiles {
    using Parent = Job;
    using Child = TuneFile;
    static QList<std::shared_ptr<TuneFile>>& list(Job& job) { return job.m_files; }
    static std::weak_ptr<Job>& inverse(TuneFile& file) { return file.m_job; }
};

// The link column of a pair's child, as the store reads and writes it.
template <class Pair> void visitLink(FieldVisitor& visitor, const char* name, typename Pair::Child& child)
{
    visitor.link(name, static_cast<int>(Pair::Parent::staticType), Links::parentRowId<Pair>(child),
        [&child](TableRow& target) { Links::attachLoaded<Pair>(child, static_cast<typename Pair::Parent&>(target)); });
}

// Adds the records of a list to a cascade.
template <class T> void appendAll(std::vector<std::shared_ptr<Record>>& into, const QList<std::shared_ptr<T>>& records)
{
    into.insert(into.end(), records.begin(), records.end());
}
