#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

class BillingDocument;

// The EPC payment QR code of an invoice ("BCD", version 002, SEPA credit transfer) and the QR code of any text.
namespace PaymentQR {

// Light modules around the code on every side, as the QR standard asks and as decoders need.
inline constexpr int quietZone = 4;
// Pixels of one module's side in `image`.
inline constexpr int pixelsPerModule = 10;

// The eleven lines of the payment code of an issued invoice that still has an amount due, joined by line feeds;
// none for a quote or a credit note, a document without number, nothing due, no seller snapshot, or a seller
// account that is no IBAN. Reads the document and changes nothing.
std::optional<QString> payload(const BillingDocument& document);

// The modules of the QR code of the bytes in 8-bit mode at error-correction level M: a square grid given row by
// row from the top, true for a dark module. With the quiet zone the grid is 2 × `quietZone` modules wider than the
// code itself, and its border rows and columns are all light. Empty when the bytes are empty or too long for a QR
// code. The printed invoice draws these modules as vector squares; `image` draws them as pixels.
QList<QList<bool>> modules(const QByteArray& bytes, bool withQuietZone = true);

// The QR code of the text's UTF-8 bytes with its quiet zone, each module a square of 10 × 10 pixels, black on
// white; none when the text cannot be encoded. The same text always gives the same image.
std::optional<QImage> image(const QString& text);

} // namespace PaymentQR
