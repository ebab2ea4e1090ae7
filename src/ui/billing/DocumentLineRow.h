#pragma once

#include "model/DocumentLine.h"
#include "model/VatMode.h"

#include <QWidget>

#include <memory>

class BillingDocument;
class EuroField;
class IconButton;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QuantityField;

// One line of a document in the lines table, keyed by the line's id. Editable, every keystroke is written into
// the document's lines through the line's id (a line gone meanwhile takes no write, a value out of range is not
// stored); a refresh updates every cell but the one being typed in. Read-only, the cells are plain texts.
class DocumentLineRow : public QWidget {
    Q_OBJECT

public:
    // Column widths; the description takes the rest.
    static constexpr int quantityWidth = 60;
    static constexpr int unitWidth = 100;
    static constexpr int discountWidth = 60;
    static constexpr int vatWidth = 70;
    static constexpr int totalWidth = 100;
    static constexpr int deleteWidth = 26;

    DocumentLineRow(std::shared_ptr<BillingDocument> document, const QUuid& id, QWidget* parent = nullptr);

    const QUuid& lineId() const { return m_id; }
    void refresh(const DocumentLine& line, bool editable, bool locked, VatMode mode);

    QPlainTextEdit* description() const { return m_description; }
    QuantityField* quantity() const { return m_quantity; }
    EuroField* unitPrice() const { return m_unit; }
    QuantityField* discount() const { return m_discount; }
    QComboBox* vatRate() const { return m_rate; }
    IconButton* deleteButton() const { return m_delete; }
    QLabel* total() const { return m_total; }
    // The read-only cells after the description, as shown.
    QStringList readOnlyTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void write(const std::function<void(DocumentLine&)>& change);
    DocumentLine current() const;
    void fitDescription();

    std::shared_ptr<BillingDocument> m_document;
    QUuid m_id;
    bool m_updating = false;

    QPlainTextEdit* m_description;
    QLabel* m_descriptionText;
    QuantityField* m_quantity;
    QLabel* m_quantityText;
    EuroField* m_unit;
    QLabel* m_unitText;
    QuantityField* m_discount;
    QLabel* m_discountText;
    QComboBox* m_rate;
    QLabel* m_rateText;
    QLabel* m_total;
    IconButton* m_delete;
};
