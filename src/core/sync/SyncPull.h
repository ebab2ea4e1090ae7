#pragma once

#include "SyncState.h"

// A run's step that pulls what changed on the server since the library's cursor (from the start when it has none),
// page after page, applies it and saves it with the cursor in one transaction; the cursor moves past no record still
// waiting for its parent.
namespace SyncPull {

// Past the bounds of SyncState::pullLimits.
inline const QString limitMessage = QStringLiteral(
    "Le serveur envoie plus de changements qu’une synchronisation ne peut en recevoir. Ceux reçus sont gardés ; la "
    "suite viendra à la prochaine synchronisation.");

SyncStep pull(SyncState& state, QString token);

} // namespace SyncPull
