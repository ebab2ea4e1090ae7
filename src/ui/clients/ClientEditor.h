#pragma once

#include "kit/Sheet.h"

#include <memory>

class Client;
class QLineEdit;
class QPlainTextEdit;

// The client form: identity, contact, address, company and notes, each field written to the record as it is
// typed, exactly as typed. The header follows the client's name; its one button "Terminé" is pressed by Return.
// There is no cancel: closing the sheet in any way keeps every change. The editor never inserts, saves or deletes
// the record: whoever opens it owns that.
class ClientEditor : public Sheet {
    Q_OBJECT

public:
    explicit ClientEditor(std::shared_ptr<Client> client, QWidget* parent = nullptr);

    static constexpr QSize sheetSize{560, 680};

    const std::shared_ptr<Client>& client() const { return m_client; }
    QPushButton* doneButton() const { return m_done; }

private:
    QLineEdit* addField(QFormLayout* section, const QString& title, const QString& objectName, const QString& value,
        void (Client::*setter)(const QString&));

    std::shared_ptr<Client> m_client;
    QPushButton* m_done;
};
