#pragma once

#include "RecordListModel.h"

#include <QList>
#include <QString>

#include <memory>

class Client;

// What the client list shows, apart from its widgets: the order of the clients, their search, the texts of a row,
// of the intake notice and of the deletion confirmation.
namespace ClientList {

// People's order: last name, then first name, each compared case-insensitively with digit runs by value.
bool lessThan(const Client& a, const Client& b);

// The live list over every client of a context in people's order, searched as Client::matches does.
std::unique_ptr<RecordListModel> makeModel(ModelContext& context, QObject* parent = nullptr);
// The same live list, made once and kept with the context for every list that only reads it (no search, no filter):
// the client pickers of the document editors share it.
const RecordListModel& sharedModel(ModelContext& context);
// What every live list of this kind is made from; RecordListModel::makeKeysAhead takes it.
RecordListModel::Setup setup();

// The row's second line: the first vehicle's display name and plate, else the phone, else the e-mail.
QString subtitle(const Client& client);
// The count of vehicles shown at the right of a row; empty when the client has none.
QString vehicleCount(const Client& client);
// The row as assistive technology reads it: the name, the second line and the count of vehicles.
QString rowText(const Client& client);
// What covers an empty list: "Aucun résultat" when clients exist but none matches, else "Aucun client pour
// l'instant".
QString emptyText(bool hasClients);
// "n fiche(s) client à valider"; empty for fewer than one waiting form.
QString intakeNotice(int pending);

// The confirmation of a client's deletion.
QString deletionTitle(const Client& client);
QString deletionMessage(const Client& client);
QString deletionButton(const Client& client);

// The client an accepted intake form created: the first of clients whose uuid is exactly the given text; none when
// it is not in the local store yet.
std::shared_ptr<Client> acceptedIntake(const QList<std::shared_ptr<Client>>& clients, const QString& uuid);

} // namespace ClientList
