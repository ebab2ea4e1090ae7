#pragma once

#include <QStringList>

// The fixed choices the job and vehicle forms offer, in the order they are shown.
namespace Catalog {

const QStringList& services();
const QStringList& stages();
const QStringList& tools();
const QStringList& readMethods();
const QStringList& fuels();
const QStringList& gearboxes();

} // namespace Catalog
