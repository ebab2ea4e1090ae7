#pragma once

#include "clients/EditorSheet.h"

#include <memory>

class Client;
class QLineEdit;
class QPlainTextEdit;

// The client form: identity, contact, address, company and notes, each field written to the record as it is
// typed, exactly as typed. The header follows the client's name. The editor never inserts, saves or deletes the
// record: whoever opens it owns that.
class ClientEditor : public EditorSheet {
    Q_OBJECT

public:
    explicit ClientEditor(std::shared_ptr<Client> client, QWidget* parent = nullptr);

    const std::shared_ptr<Client>& client() const { return m_client; }

private:
    QLineEdit* addField(QFormLayout* section, const QString& title, const QString& objectName, const QString& value,
        void (Client::*setter)(const QString&));

    std::shared_ptr<Client> m_client;
};
