#pragma once

#include "ModelContext.h"
#include "Record.h"

#include <QList>

#include <memory>

// Keeps the two sides of a link pair in step. A pair names its parent and child types and gives access to the
// parent's list and the child's to-one link:
//
//   struct ClientVehicles {
//       using Parent = Client;
//       using Child = Vehicle;
//       static QList<std::shared_ptr<Vehicle>>& list(Client& client);
//       static std::weak_ptr<Client>& inverse(Vehicle& vehicle);
//   };
//
// The list holds its records, the to-one side only refers to its owner, so that records never hold each other
// alive in a cycle.
struct Links {
    // Sets the child's owner (none clears it): the child leaves its former owner's list and joins the new one's.
    // A record that is not yet in a store joins the store of the other side.
    template <class Pair>
    static void set(typename Pair::Child& child, const std::shared_ptr<typename Pair::Parent>& newParent)
    {
        auto& inverse = Pair::inverse(child);
        const auto oldParent = inverse.lock();
        if (oldParent == newParent || child.m_deleted || (newParent && !canLink(child, *newParent)))
            return;
        if (oldParent) {
            Pair::list(*oldParent).removeIf([&child](const auto& item) { return item.get() == &child; });
            oldParent->notifyChanged();
        }
        inverse = newParent;
        child.markChanged();
        if (newParent) {
            Pair::list(*newParent).append(std::static_pointer_cast<typename Pair::Child>(child.shared_from_this()));
            newParent->notifyChanged();
            joinContext(child, *newParent);
        }
    }

    // Takes the child out of this parent's list, clearing its owner; a child of another owner is left alone.
    template <class Pair> static void remove(typename Pair::Parent& owner, typename Pair::Child& child)
    {
        if (Pair::inverse(child).lock().get() == &owner)
            set<Pair>(child, nullptr);
    }

    // Both sides at once, without marking anything changed: the link was read from the file.
    template <class Pair> static void attachLoaded(typename Pair::Child& child, typename Pair::Parent& owner)
    {
        Pair::inverse(child) = std::static_pointer_cast<typename Pair::Parent>(owner.shared_from_this());
        Pair::list(owner).append(std::static_pointer_cast<typename Pair::Child>(child.shared_from_this()));
    }

    template <class Pair> static qint64 parentRowId(typename Pair::Child& child)
    {
        const auto owner = Pair::inverse(child).lock();
        return owner ? owner->rowId() : 0;
    }

private:
    // Records of two different stores are never linked, and a deleted record takes no new link.
    static bool canLink(const Record& a, const Record& b)
    {
        if (b.m_deleted)
            return false;
        const bool sameStore = !a.m_context || !b.m_context || a.m_context == b.m_context;
        Q_ASSERT_X(sameStore, "Links", "records of two stores cannot be linked");
        return sameStore;
    }

    static void joinContext(Record& a, Record& b)
    {
        if (b.m_context && !a.m_context)
            b.m_context->insert(a.shared_from_this());
        else if (a.m_context && !b.m_context)
            a.m_context->insert(b.shared_from_this());
    }
};
