/*
 * Words the failure for the user, with the status in place of %1.
 */
#include "SecretStore.h"

QString SecretStoreError::description() const
{
    return QStringLiteral("Impossible d'enregistrer la session dans le trousseau de clés (%1).").arg(status);
}
