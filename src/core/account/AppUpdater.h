#pragma once

#include "UpdateCheck.h"

#include <QObject>
#include <QUrl>

#include <QCoroTask>

#include <functional>

// The "check for updates" of the menu command and of the update button. Nothing is downloaded or installed here:
// when a newer build is known the user is offered its download page, which opens in the browser.
class AppUpdater : public QObject {
    Q_OBJECT

public:
    // Asks the user whether to open the download page of that version; true to open it.
    using Offer = std::function<QCoro::Task<bool>(UpdateCheck::Available)>;
    // Opens a web address in the browser.
    using Open = std::function<void(const QUrl&)>;

    // The check must outlive the updater.
    AppUpdater(UpdateCheck& check, Open open, QObject* parent = nullptr);

    // Runs the manifest check at once, then, when a newer build is known (from this check or an earlier one),
    // offers its download page and opens it when the user accepts.
    QCoro::Task<void> checkForUpdates(Offer offer);

private:
    UpdateCheck& m_check;
    Open m_open;
};
