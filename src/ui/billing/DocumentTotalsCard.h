#pragma once

#include "billing/DocumentTotalsRows.h"

#include <QWidget>

#include <memory>

class BillingDocument;
class QGridLayout;
class QLabel;

// The totals of the document at the right of the editor's column, computed again from its lines and VAT mode at each
// refresh: a change of texts only writes them; other changes draw the card again.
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
    // The labels and amounts shown, upper rows then lower ones.
    QList<QLabel*> m_labels;
    QList<QLabel*> m_amounts;
};
