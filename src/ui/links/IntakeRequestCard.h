#pragma once

#include "account/ClientRequest.h"

#include <QWidget>

#include <functional>

class QPushButton;

// The content of one received intake form's card: the avatar, the name and the receipt line with "Refuser" and
// "Accepter"; the requested appointment; the client's and the vehicle's details, selectable; the client's notes.
// The card only reports the two presses; the intake sheet decides.
class IntakeRequestCard : public QWidget {
    Q_OBJECT

public:
    IntakeRequestCard(const ClientRequest& request, std::function<void()> onRefuse, std::function<void()> onAccept,
        QWidget* parent = nullptr);

    const ClientRequest& request() const { return m_request; }
    // Disables both decisions while an acceptance runs.
    void setBusy(bool busy);

    QPushButton* refuseButton() const { return m_refuse; }
    QPushButton* acceptButton() const { return m_accept; }

private:
    ClientRequest m_request;
    QPushButton* m_refuse;
    QPushButton* m_accept;
};
