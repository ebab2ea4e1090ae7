/*
 * Stores the progress counts, then queues their announcement on the object's thread.
 */
#include "ExportProgress.h"

void ExportProgress::report(int done, int total)
{
    m_done.store(done);
    m_total.store(total);
    QMetaObject::invokeMethod(
        this, [this, done, total] { emit changed(done, total); }, Qt::QueuedConnection);
}
