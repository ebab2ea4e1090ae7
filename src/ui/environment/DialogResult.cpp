/*
 * Suspends a coroutine until its dialog finishes or is destroyed, whichever comes first.
 */
#include "DialogResult.h"

void DialogResult::await_suspend(std::coroutine_handle<> waiting)
{
    m_finished = QObject::connect(
        m_dialog, &QDialog::finished, m_dialog, [this, waiting](int result) { finish(waiting, result); });
    m_destroyed
        = QObject::connect(m_dialog, &QObject::destroyed, m_dialog, [this, waiting] { finish(waiting, std::nullopt); });
}

void DialogResult::finish(std::coroutine_handle<> waiting, std::optional<int> result)
{
    // Both connections go before the resume, so the dialog's later destruction can't resume the
    // coroutine again; the awaiter may be gone once resume returns.
    QObject::disconnect(m_finished);
    QObject::disconnect(m_destroyed);
    m_result = result;
    waiting.resume();
}
