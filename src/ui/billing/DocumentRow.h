#pragma once

#include "billing/DocumentRowContent.h"

#include <QAbstractButton>

#include <memory>

class BillingDocument;
class Clock;

// The one-line summary of a billing document: the kind's symbol, the number (or the kind's draft title) over the
// buyer, and at the right the total with VAT over the status badge. The billing list paints it in its rows with
// paint(); a client's record shows it as this widget, a button whose whole padded rectangle takes the click.
class DocumentRow : public QAbstractButton {
    Q_OBJECT

public:
    // Horizontal padding of the button around the row.
    static constexpr int sidePadding = 10;

    // The clock must outlive the row.
    DocumentRow(std::shared_ptr<BillingDocument> document, const Clock& clock, QWidget* parent = nullptr);

    const std::shared_ptr<BillingDocument>& document() const { return m_document; }
    const DocumentRowContent& content() const { return m_content; }
    // Reads the document again: a draft being edited shows its new total, a numbered one its number.
    void refresh();

    // The row drawn in a box, its texts centred vertically; a box of rowHeight() leaves 4 above and below. In a narrow
    // box the total and the status go on a line of their own under the buyer, so that the number and the buyer keep
    // the whole width.
    static void paint(QPainter& painter, const QRectF& box, const DocumentRowContent& content);
    static int rowHeight();
    // The height of a row drawn in a box of that width.
    static int rowHeight(qreal boxWidth);
    static bool stacks(qreal boxWidth);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static void paintStacked(QPainter& painter, const QRectF& box, const DocumentRowContent& content);

    std::shared_ptr<BillingDocument> m_document;
    const Clock& m_clock;
    DocumentRowContent m_content;
};
