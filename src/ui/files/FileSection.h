#pragma once

#include "environment/EmbeddedViews.h"

#include "model/FileOwner.h"

class QVBoxLayout;

// The tune files of a job or a vehicle, as both screens show them: the stock read and the tuned file side by side
// with an arrow between them, the banner of a stock read met elsewhere, the byte comparison of the two and, where
// the screen asks for it, the other files. The views are the window's; a part whose view is not given is left out.
// The heading above the files is the screen's own.
namespace FileSection {

struct Options {
    // Both zones as tall as the taller one; otherwise each zone keeps its own height.
    bool sameHeight = false;
    // The zone of the other files, under the comparison.
    bool otherFiles = false;
};

// Whether any view of the section is given.
bool available(const EmbeddedViews& views);
// Adds the parts, each a row of the column, in their order.
void add(QVBoxLayout& column, const EmbeddedViews& views, const FileOwner& owner, Options options = {});

} // namespace FileSection
