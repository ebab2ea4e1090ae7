#pragma once

#include "model/DocumentLine.h"

#include <QCache>
#include <QListView>
#include <QPixmap>

#include <memory>
#include <optional>

class BillingDocument;
class DocumentLineRow;
class DocumentLinesModel;

// The lines of a document as one list whose rows are painted from the texts the model keeps. A draft's entry fields
// are built once, for the line being edited (the first line until the user picks another): they stand over that
// line's row and move to the line the user clicks or tabs to. The list is as tall as its rows; the page around it
// scrolls.
class DocumentLinesView : public QListView {
    Q_OBJECT

public:
    enum class Cell { description, quantity, unitPrice, discount, vat, total, remove };

    explicit DocumentLinesView(std::shared_ptr<BillingDocument> document, QWidget* parent = nullptr);

    // Follows the document's lines: only the rows of changed lines are formatted and painted again, and the entry
    // fields follow their line except in the field being typed in.
    void refresh(bool editable, bool locked);

    DocumentLinesModel* linesModel() const { return m_model; }
    // The entry fields over the line being edited; null while the document is numbered or has no line.
    DocumentLineRow* editor() const;
    // The row of the line being edited; -1 when none.
    int editedRow() const;
    // Moves the entry fields to the line of that row; the keyboard goes to the cell given.
    void editRow(int row, std::optional<Cell> focus = std::nullopt);
    // Where a cell of a row is drawn, in the viewport's coordinates.
    QRect cellRect(int row, Cell cell) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void updateEditorGeometries() override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void dataChanged(
        const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = QList<int>()) override;

private:
    friend class DocumentLinesDelegate;

    int rowHeight(int row) const;
    int shortestRowHeight() const;
    void paintRow(QPainter& painter, const QRect& rect, int row) const;
    void paintTexts(QPainter& painter, const QRect& rect, int row) const;
    void paintFields(QPainter& painter, const QRect& rect, int row) const;
    void createEditor();
    void fitHeight();
    void placeEditor();
    QWidget* field(Cell cell) const;
    void focusField(QWidget* field);

    std::shared_ptr<BillingDocument> m_document;
    DocumentLinesModel* m_model;
    DocumentLineRow* m_editor = nullptr;
    QUuid m_edited;
    int m_editedRow = -1;
    // The line and state the entry fields show, so that they are refreshed only when one of them changes.
    std::optional<DocumentLine> m_editorLine;
    bool m_editable = false;
    bool m_locked = false;
    // The rows' heights as the list has laid them out; stale once the list laid them out while hidden.
    QList<int> m_heights;
    mutable bool m_measuredHidden = false;
    // The rows painted once, drawn again from here. The cache is the view's own, bounded like the application's
    // pixmap cache, so that the rows of a closed document go with its view instead of staying in a shared cache.
    mutable QCache<QString, QPixmap> m_painted;
};
