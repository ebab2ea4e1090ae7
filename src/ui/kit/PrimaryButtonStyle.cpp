/*
 * Sets up the font and leaves the rest to AppStyle. The capitals come from the font, so the
 * button's text keeps its case.
 */
#include "PrimaryButtonStyle.h"

#include "kit/AppStyle.h"
#include "kit/Fonts.h"

namespace PrimaryButtonStyle {

void apply(QAbstractButton* button, const QString& systemImage)
{
    QFont font = Fonts::font(12, Fonts::heavy);
    font.setCapitalization(QFont::AllUppercase);
    AppStyle::styleButton(button, AppStyle::ButtonLook::primary, font, systemImage);
}

} // namespace PrimaryButtonStyle
