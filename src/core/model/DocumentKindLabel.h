#pragma once

#include "DocumentKind.h"

#include <QString>

// The French name of a kind of document, singular: "Devis", "Facture", "Note de crédit".
QString documentKindLabel(DocumentKind kind);
