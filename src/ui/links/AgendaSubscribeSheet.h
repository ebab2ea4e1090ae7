#pragma once

#include "links/LinkRow.h"
#include "links/LinkSheetFrame.h"

#include "account/APIClient.h"
#include "account/LinkInfo.h"
#include "environment/AppServices.h"

#include <QImage>
#include <QPointer>

#include <QCoroTask>

#include <functional>
#include <optional>

class QMessageBox;
class QPushButton;

// The subscription link of the workshop's job agenda: a QR code of the server's landing page (of the link itself
// when the server gives no page) to scan with a telephone, the link to copy, the steps of four calendar
// applications, and a new link on demand. Nothing is kept on disk: the link is asked for each time the sheet shows.
// The local mode has no agenda on the server and shows a notice instead.
//
// The first read belongs to the sheet and is dropped when it closes; a renewal the user confirmed runs to its end
// and shows its answer if the sheet is still there.
class AgendaSubscribeSheet : public LinkSheetFrame {
    Q_OBJECT

public:
    // A server operation that turns the session token into the link.
    using Operation = std::function<QCoro::Task<APIResult<LinkInfo>>(APIClient api, QString token)>;

    explicit AgendaSubscribeSheet(const AppServices& environment, QWidget* parent = nullptr);

    const std::optional<LinkInfo>& info() const { return m_info; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    LinkRow* linkRow() const { return m_row; }
    // The QR code as drawn (160 × 160 on white, inset 8); none while it is not shown.
    QWidget* qrCode() const;
    // The confirmation of a new link while it is open.
    QMessageBox* renewDialog() const { return m_renewDialog; }

    // Runs the operation with the session token and shows its answer, or the message of its failure over the
    // content. Does nothing in the local mode or without a token. The answer of an operation that belongs to the
    // sheet's presentation is dropped once the sheet has closed.
    QCoro::Task<void> load(Operation operation, bool ownedByPresentation);

protected:
    void presented() override;
    void dismissed() override;

private:
    enum class Content { waiting, local, failed, ready };

    bool isLocal() const;
    void confirmRenewal();
    void refresh();
    QWidget* readyContent();
    Content currentContent() const;

    AppServices m_environment;
    std::optional<LinkInfo> m_info;
    std::optional<QString> m_errorMessage;
    std::optional<Content> m_shown;
    QPointer<LinkRow> m_row;
    QPointer<QWidget> m_qr;
    QPointer<QMessageBox> m_renewDialog;
};
