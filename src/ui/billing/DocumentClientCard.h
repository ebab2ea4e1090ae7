#pragma once

#include "billing/DocumentParties.h"

#include <QWidget>

#include <memory>

class BillingDocument;
class DocumentClientChoices;
class ModelContext;
class QComboBox;
class QLabel;
class QVBoxLayout;

// Who the document is for. A quote or invoice draft offers the client picker (every client in people's order,
// kept live, read from the context's shared client list) and, for a client with vehicles, the vehicle picker; choosing
// a client clears the vehicle label. Under them the buyer's block: the snapshot once numbered, else the client as it is
// now. A numbered document adds its vehicle line.
class DocumentClientCard : public QWidget {
    Q_OBJECT

public:
    DocumentClientCard(std::shared_ptr<BillingDocument> document, ModelContext* context, QWidget* parent = nullptr);

    // editable: the document has no number; locked: a validation holds it, the pickers are greyed.
    void refresh(bool editable, bool locked);

    QComboBox* clientPicker() const { return m_clientPicker; }
    QComboBox* vehiclePicker() const { return m_vehiclePicker; }
    // The lines of the buyer's block, as shown.
    QStringList partyTexts() const;

private:
    void selectClient();
    void chooseClient(int index);
    void chooseVehicle(int index);
    void refreshParty();

    std::shared_ptr<BillingDocument> m_document;
    ModelContext* m_context;
    DocumentClientChoices* m_choices = nullptr;
    QComboBox* m_clientPicker;
    QWidget* m_vehicleRow;
    QComboBox* m_vehiclePicker;
    QWidget* m_party;
    QVBoxLayout* m_partyLayout;
    QList<DocumentParties::PartyLine> m_shownParty;
    QLabel* m_vehicleLine;
};
