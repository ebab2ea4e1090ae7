#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

class BillingDocument;
class DocumentLineRow;
class DocumentLinesView;
class LinesHeader;
class ModelContext;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

// The lines of the document as a table, with the buttons that add an empty line or a job of the client while it
// is a draft. The rows are painted; a draft's entry fields exist once, for the line being edited.
class DocumentLinesSection : public QWidget {
    Q_OBJECT

public:
    DocumentLinesSection(std::shared_ptr<BillingDocument> document, ModelContext* context, QWidget* parent = nullptr);

    void refresh(bool editable, bool locked);

    DocumentLinesView* view() const { return m_view; }
    // The entry fields of the line being edited; null while the document is numbered or has no line.
    DocumentLineRow* editor() const;
    int lineCount() const;
    // The texts a row shows while no one types in it: the description, then the cells left to right.
    QStringList rowTexts(int row) const;
    QPushButton* addLineButton() const { return m_addLine; }
    QToolButton* jobMenuButton() const { return m_jobButton; }
    QMenu* jobMenu() const { return m_jobMenu; }
    QLabel* emptyText() const { return m_empty; }

private:
    void addLine();
    void refreshJobMenu(bool shown);
    void fillJobMenu();

    std::shared_ptr<BillingDocument> m_document;
    ModelContext* m_context;
    QToolButton* m_jobButton;
    QMenu* m_jobMenu;
    QPushButton* m_addLine;
    LinesHeader* m_header;
    QLabel* m_empty;
    DocumentLinesView* m_view;
};
