/*
 * Holds the single notifier, made on the first call of instance().
 */
#include "StoreNotifier.h"

StoreNotifier& StoreNotifier::instance()
{
    static StoreNotifier notifier;
    return notifier;
}
