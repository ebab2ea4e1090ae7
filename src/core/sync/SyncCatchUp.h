#pragma once

#include <QCoroTask>

class SyncEngine;

// Brings a library up to date with its account before a step that must see what other desks did, such as crediting
// an invoice.
namespace SyncCatchUp {

// Runs a synchronisation that starts after this call and waits for its end: true when that run went through, pull
// included. False when it failed, when no token was there, or when the engine went meanwhile.
QCoro::Task<bool> run(SyncEngine* engine);

} // namespace SyncCatchUp
