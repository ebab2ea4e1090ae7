#pragma once

#include <QDateTime>
#include <QString>

class BillingDocument;

// The status capsule of a billing document: its label in capitals and the role of its colour. An overdue invoice
// says so in red whatever its status.
struct DocumentBadge {
    enum class Colour { overdue, muted, accent, success, refused };

    QString label;
    Colour colour = Colour::muted;

    static DocumentBadge of(const BillingDocument& document, const QDateTime& now);

    friend bool operator==(const DocumentBadge&, const DocumentBadge&) = default;
};
