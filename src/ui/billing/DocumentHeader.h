#pragma once

#include <QWidget>

#include <memory>

class BillingDocument;
class Clock;
class DocumentActionsRow;
class DocumentDatesRow;
class QLabel;

// The top of the document editor: the kind's title, the number ("BROUILLON" in muted italic while there is none,
// else white monospaced digits) and the workflow buttons at the right, with the dates row under them.
class DocumentHeader : public QWidget {
    Q_OBJECT

public:
    DocumentHeader(std::shared_ptr<BillingDocument> document, const Clock& clock, QWidget* parent = nullptr);

    void refresh();
    DocumentActionsRow* actionsRow() const { return m_actions; }
    DocumentDatesRow* datesRow() const { return m_dates; }
    QLabel* numberLabel() const { return m_number; }

private:
    std::shared_ptr<BillingDocument> m_document;
    QLabel* m_number;
    DocumentActionsRow* m_actions;
    DocumentDatesRow* m_dates;
};
