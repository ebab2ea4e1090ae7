#pragma once

#include "../shell/ShellHarness.h"

#include "clients/ClientDetailView.h"
#include "clients/ClientsView.h"
#include "model/Client.h"

#include <QCoreApplication>

// What the tests of the clients section share: a client made in the store, the section's screen in the window,
// the record it shows, and a couple of turns of the event loop for the changes to reach the screens.
namespace ClientScreens {

inline std::shared_ptr<Client> addClient(ModelContext& context, const QString& first, const QString& last)
{
    auto client = std::make_shared<Client>();
    client->setFirstName(first);
    client->setLastName(last);
    context.insert(client);
    return client;
}

inline ClientsView* clientsOf(ContentView& view)
{
    view.setSection(AppSection::clients);
    return qobject_cast<ClientsView*>(view.detail());
}

inline ClientDetailView* recordOf(ClientsView& clients)
{
    return qobject_cast<ClientDetailView*>(clients.detail());
}

inline void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace ClientScreens
