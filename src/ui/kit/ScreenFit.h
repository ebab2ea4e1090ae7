#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <functional>

class QCoreApplication;
class QWidget;

// Windows and sheets inside the screen a person has: the part of it the desktop leaves to windows (its panels and
// docks taken off), less the frame the desktop draws around a window. A size meant for a large screen shrinks to that
// room on a small one; a window's own layout or scrolling then takes up the difference.
namespace ScreenFit {

// The room of the screen that the widget's window is on, or else the screen of the window it belongs to, or else the
// primary screen, in global coordinates.
QRect availableArea(const QWidget* widget);
// The frame around a window: measured on a window already shown, none when that window is on the screen without
// one; otherwise a title bar's height.
QMargins frame(const QWidget* widget);
// The wanted size of a window's content, no larger than the area less the frame drawn around the window.
QSize fitted(QSize wanted, const QRect& area, const QMargins& frame);
// The wanted size of a window's content, no larger than the room the window has on its screen.
QSize fitted(QSize wanted, const QWidget* widget);
// Where a window's frame (its outer rectangle) goes to lie inside the area, moved no further than it must; a frame
// larger than the area keeps its top left corner inside.
QPoint inside(const QRect& outer, const QRect& area);
// Gives the window the wanted size fitted to its screen, now and each time it is shown, so that a window opened on
// another screen fits that one; each time it is shown, the window is also centred on its parent's (centreOnParent).
void fixSize(QWidget* window, QSize wanted);
// The wanted size fixSize() keeps for the window, or an invalid size.
QSize wantedSize(const QWidget* window);
// Moves the window so that its middle is that of the window it belongs to, then inside its screen (keepInside).
void centreOnParent(QWidget* window);
// Moves a shown window so that its frame lies inside the room of its screen, as near as it can to where it is.
void keepInside(QWidget* window);
// Calls refit each time the frame around the shown window changes. A window manager draws the frame only some time
// after the window is shown: until then a window knows none, and a size fitted without it would leave the frame's
// edges off the screen.
void onFrameChange(QWidget* window, std::function<void()> refit);
// From now on, every dialog of the application is centred on its parent each time it is shown (centreOnParent), the
// ones Qt makes (questions, file dialogs) as well as the sheets.
void centreDialogs(QCoreApplication& application);

} // namespace ScreenFit
