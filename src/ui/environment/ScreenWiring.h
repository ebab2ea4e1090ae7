#pragma once

#include "environment/EmbeddedViews.h"
#include "environment/ScreenActions.h"

// What the window connects between its screens: the actions of services assembled apart and the views of other
// sections that a screen embeds or opens. The window makes it once; a screen shows an action or a view only when it
// is given. Fields are set by name.
struct ScreenWiring {
    ScreenWiring() = default;

    ScreenActions actions = {};
    EmbeddedViews views = {};
};
