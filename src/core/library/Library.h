#pragma once

#include <memory>

class BillingDocument;
class Client;
class Expense;
class Job;
class ModelContext;
class TuneFile;
class Vehicle;

// The screens' one way to delete records. Each deletion removes the stored files or receipt of what it deletes,
// leaves one tombstone per deleted record for the next synchronisation (none while the local library is active,
// since nothing is synchronised there), and deletes the record with its dependants. Numbered billing documents are
// never deleted, nor a client that has one. Nothing is saved: the context's next save writes it all.
//
// A record that is not in the given context (deleted already, or of another library) is left alone.
namespace Library {

void remove(const std::shared_ptr<TuneFile>& file, ModelContext& context);
void remove(const std::shared_ptr<Job>& job, ModelContext& context);
void remove(const std::shared_ptr<Vehicle>& vehicle, ModelContext& context);
void remove(const std::shared_ptr<Expense>& expense, ModelContext& context);
void remove(const std::shared_ptr<BillingDocument>& document, ModelContext& context);
void remove(const std::shared_ptr<Client>& client, ModelContext& context);

} // namespace Library
