#pragma once

#include "links/LinkRow.h"
#include "links/LinkSheetFrame.h"

#include "account/LinkInfo.h"
#include "environment/AppServices.h"

#include <QPointer>

#include <QCoroTask>

#include <memory>
#include <optional>

class BillingDocument;
class SyncEngine;

// The link of a quote's online acceptance page, fetched once when the sheet shows, with a notice when the page no
// longer lets the client answer. It draws no QR code and changes no record. Closing the sheet drops a load still
// waiting; the synchronisation that the load may have started goes on.
class QuoteLinkSheet : public LinkSheetFrame {
    Q_OBJECT

public:
    // The state notice of a state the server reports for the quote; none for any other state (the comparison is
    // exact, letter for letter).
    struct StateNotice {
        enum class Tone { success, accent };
        QString text;
        QString systemImage;
        Tone tone;
        friend bool operator==(const StateNotice&, const StateNotice&) = default;
    };
    static std::optional<StateNotice> stateNotice(const std::optional<QString>& state);

    // sync is the account's engine; none in the local mode.
    QuoteLinkSheet(std::shared_ptr<BillingDocument> document, const AppServices& environment, SyncEngine* sync,
        QWidget* parent = nullptr);

    const std::optional<LinkInfo>& info() const { return m_info; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    LinkRow* linkRow() const { return m_row; }

protected:
    void presented() override;
    void dismissed() override;

private:
    QCoro::Task<void> load();
    void refresh();

    std::shared_ptr<BillingDocument> m_document;
    AppServices m_environment;
    QPointer<SyncEngine> m_sync;
    std::optional<LinkInfo> m_info;
    std::optional<QString> m_errorMessage;
    QPointer<LinkRow> m_row;
};
