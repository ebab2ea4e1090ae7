#pragma once

#include <QMetaObject>
#include <QObject>

#include <utility>

// What an object delivers from the event loop, after the event being handled, unless the object is gone by then.
// Work that an object starts while it is being made delivers its result through here: a result that is ready at once
// would otherwise be announced before the code that made the object has connected to it.
namespace AfterEvent {

template <class Action> void run(QObject* context, Action&& action)
{
    QMetaObject::invokeMethod(context, std::forward<Action>(action), Qt::QueuedConnection);
}

} // namespace AfterEvent
