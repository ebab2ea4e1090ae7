#pragma once

#include "billing/DocumentActions.h"

#include <QWidget>

class FlowLayout;

// The workflow buttons of the document editor's header, in the order and with the labels DocumentActions gives.
// The buttons are made again only when the list changes, and one that is replaced is removed once its own click
// has been handled. Tab reaches them where the row stands, before the page under the header.
class DocumentActionsRow : public QWidget {
    Q_OBJECT

public:
    explicit DocumentActionsRow(QWidget* parent = nullptr);

    void setActions(const QList<DocumentActions::Action>& actions);
    const QList<DocumentActions::Action>& actions() const { return m_actions; }

    // The object name of an item's button ("action-validate"…); the outcome menu's button is "action-outcome".
    static QString objectName(DocumentActions::Item item);

signals:
    void triggered(DocumentActions::Item item);
    void outcomeChosen(DocumentStatus status);

private:
    QWidget* make(const DocumentActions::Action& action);
    void placeInTabOrder();

    FlowLayout* m_layout;
    QList<DocumentActions::Action> m_actions;
    QList<QWidget*> m_widgets;
};
