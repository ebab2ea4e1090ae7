#pragma once

class QScrollArea;
class QWidget;

// The content of a scrolling page: at most a given width and held against the leading edge, the space of a wider
// window left empty at the right.
namespace LeadingColumn {

// Puts the content in the scroll area in place of the previous one (deleted), keeping the scroll position.
void install(QScrollArea* scroll, QWidget* content, int maxWidth);

} // namespace LeadingColumn
