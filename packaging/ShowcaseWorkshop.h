#pragma once

#include <QDateTime>
#include <QString>

// The example library the program's published screenshots are taken from: a Belgian workshop's last year, with its
// clients, their vehicles and a year of interventions up to the given instant, a few of them still to be paid,
// finished or made. The same instant always gives the same library.
namespace ShowcaseWorkshop {

// Fills the store of a new library folder, in the local mode; false, with a word on the error output, when it cannot.
bool fill(const QString& folder, const QDateTime& now);

} // namespace ShowcaseWorkshop
