#include "SyncCatchUp.h"

#include "SyncEngine.h"

#include <QPointer>

#include <memory>
#include <utility>

namespace SyncCatchUp {

QCoro::Task<bool> run(SyncEngine* engine)
{
    if (!engine)
        co_return false;
    // A run that goes through tells its last sync before it ends; the last run to end before the wait is over is one
    // that started after this call.
    struct Runs {
        bool wentThrough = false;
        bool lastWentThrough = false;
    };
    const auto runs = std::make_shared<Runs>();
    QObject listener;
    QObject::connect(engine, &SyncEngine::lastSyncChanged, &listener, [runs] { runs->wentThrough = true; });
    QObject::connect(engine, &SyncEngine::runFinished, &listener,
        [runs] { runs->lastWentThrough = std::exchange(runs->wentThrough, false); });
    const QPointer<SyncEngine> alive(engine);
    co_await engine->syncAndWait();
    co_return alive && runs->lastWentThrough;
}

} // namespace SyncCatchUp
