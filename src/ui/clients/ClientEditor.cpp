#include "ClientEditor.h"

#include "model/Client.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

ClientEditor::ClientEditor(std::shared_ptr<Client> client, QWidget* parent)
    : Sheet(sheetSize, {QStringLiteral("Fiche client"), QString(), [client] { return client->fullName(); }}, parent),
      m_client(std::move(client))
{
    setObjectName(QStringLiteral("clientEditor"));
    m_done = addButton(QStringLiteral("Terminé"), ButtonRole::primary);
    m_done->setObjectName(QStringLiteral("done"));
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    Client& c = *m_client;

    QFormLayout* identity = addSection(QStringLiteral("Identité"));
    addField(identity, QStringLiteral("Prénom"), QStringLiteral("firstName"), c.firstName(), &Client::setFirstName);
    addField(identity, QStringLiteral("Nom"), QStringLiteral("lastName"), c.lastName(), &Client::setLastName);

    QFormLayout* contact = addSection(QStringLiteral("Contact"));
    addField(contact, QStringLiteral("Téléphone"), QStringLiteral("phone"), c.phone(), &Client::setPhone);
    addField(contact, QStringLiteral("E-mail"), QStringLiteral("email"), c.email(), &Client::setEmail);

    QFormLayout* address = addSection(QStringLiteral("Adresse"));
    addField(address, QStringLiteral("Rue et numéro"), QStringLiteral("street"), c.street(), &Client::setStreet);
    addField(
        address, QStringLiteral("Code postal"), QStringLiteral("postalCode"), c.postalCode(), &Client::setPostalCode);
    addField(address, QStringLiteral("Ville"), QStringLiteral("city"), c.city(), &Client::setCity);
    addField(address, QStringLiteral("Pays"), QStringLiteral("country"), c.country(), &Client::setCountry);

    QFormLayout* company = addSection(QStringLiteral("Société / Facturation"));
    addField(company, QStringLiteral("Société"), QStringLiteral("company"), c.company(), &Client::setCompany);
    addField(company, QStringLiteral("N° TVA"), QStringLiteral("vatNumber"), c.vatNumber(), &Client::setVatNumber);

    QFormLayout* notesSection = addSection(QStringLiteral("Notes"));
    auto* notes = new QPlainTextEdit(c.notes());
    notes->setObjectName(QStringLiteral("notes"));
    notes->setMinimumHeight(80);
    connect(notes, &QPlainTextEdit::textChanged, this, [this, notes] { m_client->setNotes(notes->toPlainText()); });
    notesSection->addRow(notes);
}

QLineEdit* ClientEditor::addField(QFormLayout* section, const QString& title, const QString& objectName,
    const QString& value, void (Client::*setter)(const QString&))
{
    auto* field = new QLineEdit(value);
    field->setObjectName(objectName);
    field->setPlaceholderText(title);
    connect(field, &QLineEdit::textEdited, this, [this, setter](const QString& text) {
        ((*m_client).*setter)(text);
        refreshTitle();
    });
    section->addRow(title, field);
    return field;
}
