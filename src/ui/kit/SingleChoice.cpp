/*
 * Checks or clears one button of a group and puts the group's single Tab stop in place through
 * focus policies; keepTabStop() reads the checked states that setChecked() leaves, so it belongs
 * after a change of choice.
 */
#include "SingleChoice.h"

#include <QAbstractButton>

#include <algorithm>

namespace SingleChoice {

void setChecked(QAbstractButton* button, bool checked)
{
    if (button->isChecked() == checked)
        return;
    if (checked) {
        button->setChecked(true);
        return;
    }
    // An exclusive group refuses to lose its checked button.
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(false);
    // The former value goes back, so a button that was not exclusive before does not become so
    // here.
    button->setAutoExclusive(exclusive);
}

void keepTabStop(const QList<QAbstractButton*>& group)
{
    if (group.isEmpty()
        || std::any_of(group.begin(), group.end(), [](const QAbstractButton* button) { return button->hasFocus(); }))
        return;
    const auto chosen
        = std::find_if(group.begin(), group.end(), [](const QAbstractButton* button) { return button->isChecked(); });
    const QAbstractButton* stop = chosen != group.end() ? *chosen : group.first();
    for (QAbstractButton* button : group)
        button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace SingleChoice
