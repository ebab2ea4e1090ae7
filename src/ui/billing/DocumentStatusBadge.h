#pragma once

#include "billing/DocumentBadge.h"
#include "kit/CapsuleLabel.h"

#include <memory>

class BillingDocument;
class Clock;

// The status of a billing document, or its overdue state, in capitals in its colour on a capsule of the same
// colour at 0.14. It reads the document and the clock again at each refresh and never changes the document.
class DocumentStatusBadge : public CapsuleLabel {
    Q_OBJECT

public:
    DocumentStatusBadge(std::shared_ptr<BillingDocument> document, const Clock& clock, QWidget* parent = nullptr);

    // The colour of a badge's role; the accent follows the branding, overdue is the platform's alert red.
    static QColor colour(DocumentBadge::Colour role);
    // The badge drawn by a row that paints itself, at the same size and in the same colours.
    static QSizeF size(const DocumentBadge& badge);
    static void paint(QPainter& painter, const QRectF& box, const DocumentBadge& badge);

    DocumentBadge badge() const { return m_badge; }
    void refresh();
    Look look() const override;

private:
    static QFont badgeFont();
    static Look lookOf(const DocumentBadge& badge);
    static constexpr int horizontalPadding = 7;
    static constexpr int verticalPadding = 3;

    std::shared_ptr<BillingDocument> m_document;
    const Clock& m_clock;
    DocumentBadge m_badge;
};
