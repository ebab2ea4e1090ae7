#pragma once

#include <QObject>
#include <QString>

// The owner's child of that type and name, made by make() the first time (as a child of the owner): one object that
// lives as long as its owner, shared by everyone who asks for it, such as a context's shared list or cache.
template <class T, class Make> T& namedChild(QObject& owner, const QString& name, Make&& make)
{
    for (QObject* child : owner.children()) {
        if (child->objectName() == name) {
            if (auto* found = dynamic_cast<T*>(child))
                return *found;
        }
    }
    T* made = make();
    made->setObjectName(name);
    return *made;
}
