#pragma once

#include <QDialog>
#include <QMetaObject>
#include <QPointer>

#include <coroutine>
#include <optional>

// Awaits the end of a dialog that was opened without blocking (open()): its result code, or nothing when the
// dialog is destroyed first (its window closing with the application); the dialog must not be touched then. On a
// result the waiting task resumes right in the dialog's signal, while the dialog still exists, so it can read which
// button was chosen.
class DialogResult {
public:
    explicit DialogResult(QDialog* dialog) : m_dialog(dialog) { }

    bool await_ready() const noexcept { return !m_dialog; }
    void await_suspend(std::coroutine_handle<> waiting);
    std::optional<int> await_resume() const noexcept { return m_result; }

private:
    void finish(std::coroutine_handle<> waiting, std::optional<int> result);

    QPointer<QDialog> m_dialog;
    std::optional<int> m_result;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_destroyed;
};
