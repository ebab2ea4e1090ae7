/*
 * Turns a list of actions into a row of buttons and reports clicks as signals. Widgets and actions
 * are kept in two parallel lists, which is how the focused widget is traced back to its item. A
 * changed list replaces all the widgets: the focused item is noted, new buttons are made and put
 * in Tab order, focus moves to them, and only then do the old ones go.
 */
#include "DocumentActionsRow.h"

#include "kit/FlowLayout.h"
#include "kit/GhostButtonStyle.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/ProgressSpinner.h"
#include "kit/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <utility>

using DocumentActions::Action;
using DocumentActions::Item;

DocumentActionsRow::DocumentActionsRow(QWidget* parent) : QWidget(parent), m_layout(new FlowLayout(this, 8, 8))
{
    // Each button at its ideal size; the row wraps its buttons rather than pass the pane's edge.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString DocumentActionsRow::objectName(Item item)
{
    switch (item) {
    case Item::pdf:
        return QStringLiteral("action-pdf");
    case Item::reminder:
        return QStringLiteral("action-reminder");
    case Item::send:
        return QStringLiteral("action-send");
    case Item::quoteLink:
        return QStringLiteral("action-quoteLink");
    case Item::peppol:
        return QStringLiteral("action-peppol");
    case Item::remove:
        return QStringLiteral("action-remove");
    case Item::validate:
        return QStringLiteral("action-validate");
    case Item::creditNote:
        return QStringLiteral("action-creditNote");
    case Item::outcome:
        return QStringLiteral("action-outcome");
    case Item::convert:
        return QStringLiteral("action-convert");
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return QString();
}

void DocumentActionsRow::setActions(const QList<Action>& actions)
{
    // An equal list keeps the existing widgets, and with them the focus and an open menu.
    if (actions == m_actions && !m_widgets.isEmpty())
        return;
    // Read before either list is replaced, since the lookup pairs widgets with actions by index.
    const std::optional<Item> focused = focusedItem();
    m_actions = actions;
    // Emptying the list first means the Tab order and focus searches below see only new buttons,
    // though the old ones still exist under the same object names.
    const QList<QWidget*> old = std::exchange(m_widgets, {});
    for (const Action& action : actions) {
        QWidget* widget = make(action);
        m_layout->addWidget(widget);
        m_widgets.append(widget);
    }
    placeInTabOrder();
    // Before the old buttons hide: a hidden focused button would hand the keyboard to whatever follows it. An action
    // gone (the validation done) leaves it to the first one.
    if (focused && !focus(*focused))
        focusFirst();
    // The button being clicked may be among these: it goes once its click is over.
    for (QWidget* widget : old) {
        widget->hide();
        // Deletion waits for the event loop, so the old widget must leave the layout now or it
        // would still count in the size computed below.
        m_layout->removeWidget(widget);
        widget->deleteLater();
    }
    adjustSize();
}

// Made after the page under the header, the buttons would come last in Qt's order of Tab: they go where the row
// stands, after the last control before it.
void DocumentActionsRow::placeInTabOrder()
{
    QWidget* before = previousInFocusChain();
    // Walks the circular focus chain backwards, past widgets that take no focus and this row's own
    // children, old buttons included. Coming back to the row itself means there is no control to
    // follow, and the order stays as it is.
    while (before != this && (before->focusPolicy() == Qt::NoFocus || isAncestorOf(before)))
        before = before->previousInFocusChain();
    if (before == this)
        return;
    for (QWidget* widget : std::as_const(m_widgets)) {
        QWidget* button = qobject_cast<QAbstractButton*>(widget) ? widget : widget->findChild<QAbstractButton*>();
        if (!button)
            continue;
        QWidget::setTabOrder(before, button);
        // Each button becomes the anchor of the next, giving the chain before, first, second and
        // so on.
        before = button;
    }
}

bool DocumentActionsRow::focusFirst()
{
    for (QWidget* widget : std::as_const(m_widgets)) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (!button)
            button = widget->findChild<QAbstractButton*>();
        if (button && button->isEnabled()) {
            button->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

std::optional<Item> DocumentActionsRow::focusedItem() const
{
    const QWidget* focused = window()->focusWidget();
    if (!focused)
        return std::nullopt;
    // One widget per action, in the order of the actions they were made for.
    for (qsizetype index = 0; index < m_widgets.size() && index < m_actions.size(); ++index) {
        // The holder itself can have the focus while its button is disabled, hence the equality
        // test beside the ancestor test.
        if (m_widgets[index] == focused || m_widgets[index]->isAncestorOf(focused))
            return m_actions[index].item;
    }
    return std::nullopt;
}

bool DocumentActionsRow::focus(Item item)
{
    const QString name = objectName(item);
    for (QWidget* widget : std::as_const(m_widgets)) {
        // The outcome button is the listed widget itself, which findChild would not return; the
        // other buttons sit inside a holder.
        auto* button = widget->objectName() == name ? qobject_cast<QAbstractButton*>(widget)
                                                    : widget->findChild<QAbstractButton*>(name);
        if (!button)
            continue;
        // A disabled button can't take focus, so its holder does, and true is still returned to
        // keep setActions from moving on to the first button. When a later list enables the
        // action, focusedItem finds the item through the holder and the new button gets the focus.
        QWidget* holder = button->isEnabled() ? static_cast<QWidget*>(button) : widget;
        holder->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

QWidget* DocumentActionsRow::make(const Action& action)
{
    // This item opens a menu at once and reports the chosen status through outcomeChosen; it never
    // emits triggered.
    if (action.item == Item::outcome) {
        auto* button = new QToolButton(this);
        button->setObjectName(objectName(action.item));
        button->setText(action.label);
        button->setAutoRaise(true);
        button->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(button);
        for (const DocumentActions::Outcome& outcome : DocumentActions::outcomes()) {
            const DocumentStatus status = outcome.status;
            connect(menu->addAction(outcome.label), &QAction::triggered, this,
                [this, status] { emit outcomeChosen(status); });
        }
        button->setMenu(menu);
        return button;
    }

    auto* holder = new QWidget(this);
    // The suffix keeps the holder's name apart from its button's, so a lookup of "action-send"
    // matches the button and not "action-send-holder".
    holder->setObjectName(objectName(action.item) + QStringLiteral("-holder"));
    holder->setAccessibleName(action.label);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (action.busy)
        row->addWidget(new ProgressSpinner(
            ProgressSpinner::smallSize, [] { return Theme::textSecondary(); }, holder));
    auto* button = new QPushButton(action.label, holder);
    button->setObjectName(objectName(action.item));
    if (action.primary)
        PrimaryButtonStyle::apply(button, action.symbol);
    else
        GhostButtonStyle::apply(button, action.symbol);
    if (!action.help.isEmpty())
        button->setToolTip(action.help);
    button->setEnabled(action.enabled);
    // Copied for the click handler, because the action is a reference into the caller's list and
    // may not outlive this call.
    const Item item = action.item;
    connect(button, &QPushButton::clicked, this, [this, item] { emit triggered(item); });
    row->addWidget(button);
    return holder;
}
