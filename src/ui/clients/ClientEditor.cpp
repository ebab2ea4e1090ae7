/*
 * Lays out the form of one client in titled sections, all of it in the constructor. addSection()
 * gives the layout of a section, and each field added to it is bound to a getter and a setter of
 * the same shared client, so there is no second copy of the values here to keep in step.
 */
#include "ClientEditor.h"

#include "model/Client.h"

// The base class is initialised before the member, so it and the title function take their copies
// of the pointer first, and the move into m_client comes last. The title function reads the name
// each time it is called.
ClientEditor::ClientEditor(std::shared_ptr<Client> client, QWidget* parent)
    : EditorSheet(
        client, QStringLiteral("Fiche client"), [client] { return client->fullName(); }, parent),
      m_client(std::move(client))
{
    setObjectName(QStringLiteral("clientEditor"));
    // From here on the parameter has been moved from and is empty, so the bindings must go through
    // the member.
    const auto& c = m_client;

    QFormLayout* identity = addSection(QStringLiteral("Identité"));
    addTextField(identity, QStringLiteral("Prénom"), QStringLiteral("firstName"),
        bindProperty(c, &Client::firstName, &Client::setFirstName));
    addTextField(identity, QStringLiteral("Nom"), QStringLiteral("lastName"),
        bindProperty(c, &Client::lastName, &Client::setLastName));

    QFormLayout* contact = addSection(QStringLiteral("Contact"));
    addTextField(contact, QStringLiteral("Téléphone"), QStringLiteral("phone"),
        bindProperty(c, &Client::phone, &Client::setPhone));
    addTextField(
        contact, QStringLiteral("E-mail"), QStringLiteral("email"), bindProperty(c, &Client::email, &Client::setEmail));

    QFormLayout* address = addSection(QStringLiteral("Adresse"));
    addTextField(address, QStringLiteral("Rue et numéro"), QStringLiteral("street"),
        bindProperty(c, &Client::street, &Client::setStreet));
    addTextField(address, QStringLiteral("Code postal"), QStringLiteral("postalCode"),
        bindProperty(c, &Client::postalCode, &Client::setPostalCode));
    addTextField(
        address, QStringLiteral("Ville"), QStringLiteral("city"), bindProperty(c, &Client::city, &Client::setCity));
    addTextField(address, QStringLiteral("Pays"), QStringLiteral("country"),
        bindProperty(c, &Client::country, &Client::setCountry));

    QFormLayout* company = addSection(QStringLiteral("Société / Facturation"));
    addTextField(company, QStringLiteral("Société"), QStringLiteral("company"),
        bindProperty(c, &Client::company, &Client::setCompany));
    addTextField(company, QStringLiteral("N° TVA"), QStringLiteral("vatNumber"),
        bindProperty(c, &Client::vatNumber, &Client::setVatNumber));

    addNotes(addSection(QStringLiteral("Notes")), QStringLiteral("notes"), 80,
        bindProperty(c, &Client::notes, &Client::setNotes));
}
