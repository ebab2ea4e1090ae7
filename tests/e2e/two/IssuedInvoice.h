#pragma once

#include "FakeServer.h"

#include <QString>

// One desk deletes a client while another validates the client's draft invoice in the same second, neither knowing
// of the other; in either order of arrival at the account, both desks and the account end with the invoice issued,
// its buyer as printed, and the client deleted.
namespace IssuedInvoice {

// The role of the desk that validates, by the order in which the two changes reach the account.
QString role(bool validationFirst);
bool isRole(const QString& role);

// The deleting desk, in this process; the account is new to this home.
void onDeletingDesk(FakeServer& server, FakeServer::Account& account, const QString& email, bool validationFirst);
// The validating desk, the process started again in its role.
void onValidatingDesk();

} // namespace IssuedInvoice
