#pragma once

#include "billing/DocumentTotalsRows.h"

#include <QWidget>

#include <memory>

class BillingDocument;
class QGridLayout;
class QLabel;

// The totals of the document at the right of the editor's column, drawn again from its lines and VAT mode at each
// refresh.
class DocumentTotalsCard : public QWidget {
    Q_OBJECT

public:
    explicit DocumentTotalsCard(std::shared_ptr<BillingDocument> document, QWidget* parent = nullptr);

    void refresh();
    const DocumentTotalsRows& shown() const { return m_shown; }

private:
    void addRow(QGridLayout* grid, int row, const DocumentTotalsRows::Row& content);

    std::shared_ptr<BillingDocument> m_document;
    QWidget* m_content;
    DocumentTotalsRows m_shown;
};
