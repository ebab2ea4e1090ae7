/*
 * Runs the manifest check, then leaves the opening of the download page to the user's answer.
 */
#include "AppUpdater.h"

#include <QPointer>

AppUpdater::AppUpdater(UpdateCheck& check, Open open, QObject* parent)
    : QObject(parent), m_check(check), m_open(std::move(open))
{
}

QCoro::Task<void> AppUpdater::checkForUpdates(Offer offer)
{
    // The updater may be destroyed during either wait, so members are used only after testing
    // self.
    QPointer<AppUpdater> self(this);
    co_await m_check.check(0);
    if (!self)
        co_return;
    const std::optional<UpdateCheck::Available> available = m_check.available();
    if (!available || !offer)
        co_return;
    const bool accepted = co_await offer(*available);
    if (self && accepted && m_open)
        m_open(available->url);
}
