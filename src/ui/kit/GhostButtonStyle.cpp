/*
 * Hands a button to the shared AppStyle styling with the ghost look and its font.
 */
#include "GhostButtonStyle.h"

#include "kit/AppStyle.h"
#include "kit/Fonts.h"

namespace GhostButtonStyle {

void apply(QAbstractButton* button, const QString& systemImage)
{
    AppStyle::styleButton(button, AppStyle::ButtonLook::ghost, Fonts::font(12, Fonts::semibold), systemImage);
}

} // namespace GhostButtonStyle
