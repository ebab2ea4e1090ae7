#pragma once

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <memory>

class BillingDocument;
class DocumentLineRow;
class ModelContext;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The lines of the document as a table, with the buttons that add an empty line or a job of the client while it
// is a draft. Rows are kept by line id: a refresh updates them in place, and only a line added or removed adds or
// removes a row.
class DocumentLinesSection : public QWidget {
    Q_OBJECT

public:
    DocumentLinesSection(std::shared_ptr<BillingDocument> document, ModelContext* context, QWidget* parent = nullptr);

    void refresh(bool editable, bool locked);

    // The rows in the document's order.
    QList<DocumentLineRow*> rows() const;
    QPushButton* addLineButton() const { return m_addLine; }
    QToolButton* jobMenuButton() const { return m_jobButton; }
    QMenu* jobMenu() const { return m_jobMenu; }
    QLabel* emptyText() const { return m_empty; }

private:
    void addLine();
    void refreshJobMenu(bool shown);

    std::shared_ptr<BillingDocument> m_document;
    ModelContext* m_context;
    QToolButton* m_jobButton;
    QMenu* m_jobMenu;
    QPushButton* m_addLine;
    QWidget* m_deleteHeader;
    QLabel* m_empty;
    QVBoxLayout* m_rowsLayout;
    QHash<QUuid, DocumentLineRow*> m_rows;
    QList<QUuid> m_order;
};
