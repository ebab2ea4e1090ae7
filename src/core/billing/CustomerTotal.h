#pragma once

#include <QString>
#include <QtGlobal>

// One client of a listing: its invoices less its credit notes under one normalised VAT number.
struct CustomerTotal {
    QString vatNumber; // upper case, letters and digits only; also the row's identity
    QString name; // of the buyer of the client's first document: the company, else the name
    qint64 netCents = 0;
    qint64 vatCents = 0; // always 0 in the intra-community listing

    friend bool operator==(const CustomerTotal&, const CustomerTotal&) = default;
};
