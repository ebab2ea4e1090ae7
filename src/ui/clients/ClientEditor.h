#pragma once

#include "kit/EditorSheet.h"

#include <memory>

class Client;

// The client form: identity, contact, address, company and notes, headed by the client's name.
class ClientEditor : public EditorSheet {
    Q_OBJECT

public:
    explicit ClientEditor(std::shared_ptr<Client> client, QWidget* parent = nullptr);

    const std::shared_ptr<Client>& client() const { return m_client; }

private:
    std::shared_ptr<Client> m_client;
};
