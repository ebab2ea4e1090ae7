#pragma once

#include <QObject>

// The deleter of an object owned by a coroutine or a scope while Qt may still be delivering its signals: it goes
// through the event loop.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};
