#pragma once

#include "model/DocumentKind.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class BillingDocument;

// The texts of the document editor's frame: the header, the dates row, the notices above the parties and the
// texts of its two confirmations.
namespace DocumentEditorTexts {

// The colours a text of the frame takes; the screen turns them into the theme's.
enum class Tone { secondary, overdue, accent };

// The header: the kind's title and symbol, then the number, or "BROUILLON" while there is none.
QString title(DocumentKind kind);
QString numberText(const BillingDocument& document);

// One piece of the dates row after the status badge.
struct DatePiece {
    QString text;
    Tone tone = Tone::secondary;
    friend bool operator==(const DatePiece&, const DatePiece&) = default;
};
// Issue date, the due date of an unpaid invoice (red when overdue), the sending, the last reminder and the
// validity of a pending quote, each only when it applies.
QList<DatePiece> datesRow(const BillingDocument& document, const QDateTime& now);

// "1 rappel", "2 rappels", "mise en demeure" after the third.
QString reminderLabel(qint64 count);

// A notice above the parties: a text with a symbol in a tint.
struct Notice {
    QString text;
    QString symbol;
    Tone tone = Tone::secondary;
    friend bool operator==(const Notice&, const Notice&) = default;
};
// What the document comes from, then how much of an invoice was credited; none, one or both. An invoice credited
// beyond its total says by how much, in the overdue tone.
QList<Notice> relatedNotices(const BillingDocument& document);
// "544,50 € crédités en trop": what is credited beyond an invoice's total.
QString excessText(qint64 excessCents);
// The reminder that a Belgian buyer subject to VAT needs the electronic invoice.
std::optional<Notice> peppolNotice(const BillingDocument& document);

// The validation confirmation; the second paragraph of the message asks for a connection outside the local mode.
QString validateTitle(DocumentKind kind);
QString validateMessage(DocumentKind kind, bool local);
inline const QString validateButton = QStringLiteral("Valider et numéroter");
inline const QString deleteTitle = QStringLiteral("Supprimer ce brouillon ?");
inline const QString deleteButton = QStringLiteral("Supprimer");

} // namespace DocumentEditorTexts
