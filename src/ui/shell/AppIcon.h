#pragma once

#include <QIcon>
#include <QImage>

// The application's icon: the window's logo on a rounded tile of the product's dark background, or from 32 px down a
// mark of the logo's first letter that a panel's or a list's small icon can still show. The window shows it, and the
// icons of the installed menu entry are drawn from it at build time.
namespace AppIcon {

// The icon as a square image of that side, transparent around the tile.
QImage image(int size);
// The icon at the sizes a window's title bar, task bar and switcher ask for.
QIcon icon();

} // namespace AppIcon
