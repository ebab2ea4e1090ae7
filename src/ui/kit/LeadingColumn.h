#pragma once

class QScrollArea;
class QWidget;

// The content of a scrolling page: at most a given width and held against the leading edge, the space of a wider
// window left empty at the right.
namespace LeadingColumn {

// Puts the content in the scroll area in place of the previous one (deleted), keeping the scroll position.
void install(QScrollArea* scroll, QWidget* content, int maxWidth);

// An empty content made in its place inside the scroll area, for install once it is filled. Widgets made there are
// styled once: a page moved into the scroll area is styled again, widget by widget.
QWidget* makeContent(QScrollArea* scroll);

} // namespace LeadingColumn
