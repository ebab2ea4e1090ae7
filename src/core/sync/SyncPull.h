#pragma once

#include "SyncState.h"

// A run's step that pulls what changed on the server since the stored cursor, page after page, applies it and
// saves it; the cursor moves only past what is saved and past no record still waiting for its parent.
namespace SyncPull {

// Past the bounds of SyncState::pullLimits.
inline const QString limitMessage = QStringLiteral(
    "Le serveur envoie plus de changements qu’une synchronisation ne peut en recevoir. Ceux reçus sont gardés ; la "
    "suite viendra à la prochaine synchronisation.");

// The settings key of an account's pull cursor.
QString cursorKey(qint64 account);

SyncStep pull(SyncState& state, QString token);

} // namespace SyncPull
