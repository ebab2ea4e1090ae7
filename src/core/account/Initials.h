#pragma once

#include <QString>
#include <QStringList>

namespace Initials {

// The first user-perceived character of each non-empty piece, in order, in upper case (full case mapping).
QString of(const QStringList& pieces);

} // namespace Initials
