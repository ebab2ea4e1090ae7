/*
 * Defines how clients are ordered, searched and worded in lists. setup() gathers the order and the
 * search text, and both the separate models and the shared one are built from it, so they rank
 * clients alike. The order exists twice, as a comparison and as sort keys, and the two must change
 * together. The text functions keep no state and read the client at each call.
 */
#include "ClientList.h"

#include "RecordReaders.h"
#include "model/Client.h"
#include "model/Vehicle.h"
#include "store/FetchDescriptor.h"

#include "platform/CollationKeys.h"
#include "platform/NamedChild.h"
#include "platform/Text.h"

namespace ClientList {

// First names count only when the last names compare equal. Two clients equal in both names are
// not less either way, as sorting requires.
bool lessThan(const Client& a, const Client& b)
{
    const int byLast = FetchOrder::compareTexts(a.lastName(), b.lastName());
    if (byLast != 0)
        return byLast < 0;
    return FetchOrder::compareTexts(a.firstName(), b.firstName()) < 0;
}

RecordListModel::Setup setup()
{
    auto setup = RecordListModel::setup<Client>(
        [](const Client& client) { return client.searchText(); }, RecordReaders::clientsReading);
    setup.sharedKeys = QStringLiteral("clientList");
    setup.lessThan = RecordListModel::order<Client>(lessThan);
    // The order of lessThan() as bytes: the last name's key, a zero byte that no key holds, the first name's key.
    setup.sortTexts = [](const Record& record) {
        // The cast is unchecked: it relies on this setup being made for Client records only.
        const auto& client = static_cast<const Client&>(record);
        return QStringList{client.lastName(), client.firstName()};
    };
    // The key function works on the texts from sortTexts alone and needs no client; it expects
    // exactly two, last name first. Zero is the lowest byte, so a last-name key that begins a
    // longer one sorts before it, whatever first name follows.
    setup.sortKeyMaker = [] {
        return [keys = CollationKeys(QLocale(QStringLiteral("fr_BE")), true)](const QStringList& names) -> QByteArray {
            return keys.of(names.at(0)) + '\0' + keys.of(names.at(1));
        };
    };
    return setup;
}

// The caller owns the result. If a parent is given, the model must be destroyed before it or
// released to it, as sharedModel() does.
std::unique_ptr<RecordListModel> makeModel(ModelContext& context, QObject* parent)
{
    return std::make_unique<RecordListModel>(context, setup(), parent);
}

const RecordListModel& sharedModel(ModelContext& context)
{
    // release() drops the unique_ptr's ownership because the context, passed as parent, deletes
    // the model.
    return namedChild<RecordListModel>(
        context, QStringLiteral("clientList:shared"), [&context] { return makeModel(context, &context).release(); });
}

QString subtitle(const Client& client)
{
    const auto vehicles = client.vehicles();
    // Only the first vehicle is shown, and a missing part leaves no stray separator: without a
    // plate the line is just the display name. With a vehicle present, the phone and e-mail are
    // not used, even if both parts are empty.
    if (!vehicles.isEmpty()) {
        const auto& first = vehicles.first();
        QStringList parts;
        for (const QString& part : {first->displayName(), first->plate()})
            if (!part.isEmpty())
                parts << part;
        return parts.join(QStringLiteral(" · "));
    }
    return client.phone().isEmpty() ? client.email() : client.phone();
}

QString vehicleCount(const Client& client)
{
    const auto count = client.vehicles().size();
    return count > 0 ? QString::number(count) : QString();
}

QString emptyText(bool hasClients)
{
    return hasClients ? QStringLiteral("Aucun résultat") : QStringLiteral("Aucun client pour l'instant");
}

QString intakeNotice(int pending)
{
    if (pending < 1)
        return {};
    // Only "fiche" takes the plural: 1 gives "1 fiche client à valider", 3 gives "3 fiches client
    // à valider".
    return QString::number(pending) + QStringLiteral(" fiche") + (pending >= 2 ? QStringLiteral("s") : QString())
        + QStringLiteral(" client à valider");
}

QString deletionTitle(const Client& client)
{
    return QStringLiteral("Supprimer ") + client.fullName() + QStringLiteral(" ?");
}

// Only words the outcome; the caller must itself hold back the deletion when documents were
// issued.
QString deletionMessage(const Client& client)
{
    if (client.hasIssuedDocuments())
        return QStringLiteral("Ce client a des devis, factures ou notes de crédit validés : ils doivent être conservés "
                              "(10 ans), la fiche ne peut donc pas être supprimée.");
    return QStringLiteral("La fiche, ses véhicules, ses interventions, ses brouillons de documents et tous les "
                          "fichiers associés seront supprimés.");
}

// Tests the same condition as deletionMessage(), so that a refusal is never shown above a button
// that offers to delete.
QString deletionButton(const Client& client)
{
    return client.hasIssuedDocuments() ? QStringLiteral("OK") : QStringLiteral("Supprimer définitivement");
}

std::shared_ptr<Client> acceptedIntake(const QList<std::shared_ptr<Client>>& clients, const QString& uuid)
{
    for (const auto& client : clients)
        if (client->uuid() == uuid)
            return client;
    return nullptr;
}

// Uses the same subtitle() and vehicleCount() as the row, so a change to either also changes what
// is read aloud.
QString rowText(const Client& client)
{
    return Text::joinPresent({client.fullName(), subtitle(client), vehicleCount(client)}, QStringLiteral(", "));
}

} // namespace ClientList
