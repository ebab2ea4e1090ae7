#pragma once

#include "model/DocumentLine.h"
#include "model/VatMode.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BillingDocument;
class DecimalField;
class EuroField;
class IconButton;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QuantityField;

// The entry fields of the line being edited in a draft's lines table, which places them over that line's row. They
// edit one line at a time, found by its id: every keystroke is written into the document's lines (a line gone
// meanwhile takes no write, a value out of range is refused, told under the description). A refresh updates every
// field but the one being typed in; moving to another line shows that line in every field.
class DocumentLineRow : public QWidget {
    Q_OBJECT

public:
    // The width of each column of a row; the description takes what the others leave.
    struct Columns {
        int description = 0;
        int quantity = 0;
        int unit = 0;
        int discount = 0;
        int vat = 0;
        int total = 0;
        // The delete button's column, where the row has one.
        int remove = 0;
        int spacing = 0;
    };
    // The least width of the description: the table is never narrower than the columns with it.
    static constexpr int narrowestDescription = 100;
    // The padding of a row.
    static constexpr int horizontalPadding = 12;
    static constexpr int verticalPadding = 8;
    // The description grows from one to this many lines, then scrolls.
    static constexpr int descriptionLines = 4;

    explicit DocumentLineRow(std::shared_ptr<BillingDocument> document, QWidget* parent = nullptr);

    const QUuid& lineId() const { return m_id; }
    // Edits that line from now on, each field showing its values; total is the line's net as the table shows it.
    void edit(const DocumentLine& line, const QString& total, bool locked, VatMode mode);
    // The line changed: every field follows but the one the user is typing in.
    void refresh(const DocumentLine& line, const QString& total, bool locked, VatMode mode);

    QPlainTextEdit* description() const { return m_description; }
    QuantityField* quantity() const { return m_quantity; }
    EuroField* unitPrice() const { return m_unit; }
    QuantityField* discount() const { return m_discount; }
    QComboBox* vatRate() const { return m_rate; }
    IconButton* deleteButton() const { return m_delete; }
    QLabel* total() const { return m_total; }
    // The sign after the unit price.
    QLabel* euroSign() const { return m_euro; }

    // The widgets that take the keyboard, left to right, the delete button last; only those that take it now when
    // available is true.
    QList<QWidget*> keyboardFields(bool available) const;
    // The row's height at its width for the description it shows, with the notes of its entry fields.
    int neededHeight() const;
    // The height the entry fields' notes take under the description while they tell something; 0 otherwise.
    int noteHeight(int rowWidth) const;

    // The height of the row for a description at the width of a row: the entry fields' height, or the
    // description's lines (one to four) when taller, with the padding.
    int heightFor(const QString& description, int rowWidth) const;
    // The columns of a row of that width, with the delete button's column while the lines are editable: the table's
    // own widths, or narrower ones where those would leave the description too little room, beside the billing list
    // of a small laptop's screen. The header, the entry fields and the painted rows all take them from here.
    static Columns columns(int rowWidth, bool editable);
    // Lays a row of cells out in these columns, at once, unless it already is: the quantity, unit price, discount, VAT
    // and total cells, then the delete button's (hidden while the lines are not editable). The description, first in
    // the row, takes what they leave.
    static void fit(QWidget* row, Columns& shown, const Columns& columns, const QList<QWidget*>& cells);
    // The lines a description takes at that width in that font, wrapped as the description field wraps.
    static int wrappedLines(const QString& text, const QFont& font, int width);

signals:
    // The description's lines or an entry field's note changed the height the row needs.
    void neededHeightChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void write(const std::function<void(DocumentLine&)>& change);
    DocumentLine current() const;
    void fitColumns();
    void fitDescription();
    // The fields whose notes stand under the description: quantity, unit price, discount.
    QList<DecimalField*> notedFields() const;
    void apply(const DocumentLine& line, const QString& total, bool locked, VatMode mode, bool all);

    std::shared_ptr<BillingDocument> m_document;
    QUuid m_id;
    bool m_updating = false;
    // The line the fields were last given.
    std::optional<DocumentLine> m_shown;
    int m_descriptionHeight = 0;
    // The widths the fields were last given.
    Columns m_columns;

    QPlainTextEdit* m_description;
    QuantityField* m_quantity;
    EuroField* m_unit;
    QLabel* m_euro;
    QuantityField* m_discount;
    QComboBox* m_rate;
    QLabel* m_total;
    IconButton* m_delete;
};
