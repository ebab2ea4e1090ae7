#pragma once

#include <QString>

#include <functional>

class QWidget;

// Tells assistive technology a text that appeared or changed away from the keyboard (a refusal shown above the
// page, the period a button moved to, a file written), as a screen reader tells an alert: the widget that shows the
// text is the alert's object, read by its name. The keyboard stays where it is.
namespace Announcement {

void shown(QWidget* showing);

// Hears each announcement's text inside the program as well. Qt hands accessibility events to a screen reader's
// bridge alone, which a program without one (offscreen) never has. An empty listener stops listening.
using Listener = std::function<void(const QString& text)>;
void listen(Listener listener);

} // namespace Announcement
