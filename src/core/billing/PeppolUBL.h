#pragma once

#include <QString>

// The Peppol electronic invoice (UBL 2.1) of a billing document, and the identifiers it carries.
namespace PeppolUBL {

// The bare form of a VAT number: upper-cased, keeping only letters and numbers ("be 0123.456.789" gives
// "BE0123456789"). The client listings group buyers by it.
QString normalizedVat(const QString& vat);

} // namespace PeppolUBL
