#include "SyncState.h"

#include "model/ModelContext.h"

void SyncState::saveIgnoringFailure()
{
    if (context->hasChanges())
        (void)context->save();
}
