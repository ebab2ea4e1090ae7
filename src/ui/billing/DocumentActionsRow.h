#pragma once

#include "billing/DocumentActions.h"

#include <QWidget>

#include <optional>

class FlowLayout;

// The workflow buttons of the document editor's header, in the order and with the labels DocumentActions gives.
// The buttons are made again only when the list changes, and one that is replaced is removed once its own click
// has been handled. Tab reaches them where the row stands, before the page under the header. The keyboard stays on its
// action across the change: while the action is unavailable (a validation running) its place in the row holds it, read
// by the action's label, and its button takes it back.
class DocumentActionsRow : public QWidget {
    Q_OBJECT

public:
    explicit DocumentActionsRow(QWidget* parent = nullptr);

    void setActions(const QList<DocumentActions::Action>& actions);
    const QList<DocumentActions::Action>& actions() const { return m_actions; }

    // The object name of an item's button ("action-validate"…); the outcome menu's button is "action-outcome".
    static QString objectName(DocumentActions::Item item);

    // Gives the keyboard to the item's button, or to its place while it is unavailable; false without the item.
    bool focus(DocumentActions::Item item);
    // Gives the keyboard to the first available button; false when none is.
    bool focusFirst();

signals:
    void triggered(DocumentActions::Item item);
    void outcomeChosen(DocumentStatus status);

private:
    QWidget* make(const DocumentActions::Action& action);
    void placeInTabOrder();
    // The item whose button or place holds the window's keyboard.
    std::optional<DocumentActions::Item> focusedItem() const;

    FlowLayout* m_layout;
    QList<DocumentActions::Action> m_actions;
    QList<QWidget*> m_widgets;
};
