#pragma once

#include "SyncState.h"

// A run's first step: sends the local deletions, then every record whose state differs from what was last
// exchanged, in batches; each accepted batch is stamped and saved. What was not accepted is looked at again by the
// next push.
namespace SyncPush {

inline constexpr qsizetype batchSize = 200;

SyncStep push(SyncState& state, QString token);

} // namespace SyncPush
