/*
 * Maps each document kind to its French label; a value outside the enumeration gives a null
 * QString.
 */
#include "DocumentKindLabel.h"

QString documentKindLabel(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::quote:
        return QStringLiteral("Devis");
    case DocumentKind::invoice:
        return QStringLiteral("Facture");
    case DocumentKind::credit:
        return QStringLiteral("Note de crédit");
    }
    return QString();
}
