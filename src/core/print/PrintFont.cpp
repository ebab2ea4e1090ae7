#include "PrintFont.h"

#include "platform/AppFonts.h"

#include <QImage>

namespace PrintFont {

QFont font(double points, QFont::Weight weight, bool italic, Design design, double letterSpacing)
{
    AppFonts::load();
    QFont font(design == Design::monospaced ? AppFonts::monoFamily : AppFonts::interFamily);
    // The monospaced family has two weights: semibold and above take its bold.
    font.setWeight(design == Design::monospaced ? (weight >= semibold ? bold : regular) : weight);
    font.setPointSizeF(points);
    font.setItalic(italic);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferNoShaping | QFont::PreferOutline));
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QPaintDevice* measureDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = qRound(72 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

} // namespace PrintFont
