#include "AppServices.h"

#include "account/AuthStore.h"
#include "billing/BillingService.h"
#include "sync/SyncEngine.h"

#include <QPointer>

namespace {

// Takes its engine by value: the call may outlive whatever handed it out.
QCoro::Task<bool> catchUp(QPointer<SyncEngine> engine)
{
    if (!engine)
        co_return false;
    co_return co_await engine->syncAndWait();
}

} // namespace

BillingService::NumberingServer AppServices::numberingServer(const QString& token) const
{
    BillingService::NumberingServer server{auth ? auth->api() : APIClient(nullptr, settings), token, settings};
    if (sync)
        server.catchUp = [engine = QPointer<SyncEngine>(sync)] { return catchUp(engine); };
    return server;
}
