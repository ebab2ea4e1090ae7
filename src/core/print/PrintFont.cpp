#include "PrintFont.h"

#include "platform/AppFonts.h"

#include <QImage>
#include <QTextCharFormat>

namespace PrintFont {

namespace {

// Scripts that read right without shaping: their letters have one form, and marks over them are rare in names.
bool readsUnshaped(QChar::Script script)
{
    switch (script) {
    case QChar::Script_Unknown:
    case QChar::Script_Common:
    case QChar::Script_Inherited:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Armenian:
    case QChar::Script_Georgian:
    case QChar::Script_Hebrew:
    case QChar::Script_Hangul:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
    case QChar::Script_Han:
        return true;
    default:
        return false;
    }
}

constexpr char32_t tatweel = 0x0640; // common to Arabic and Syriac, it joins the letters around it

bool startsShapedRun(char32_t c)
{
    return !readsUnshaped(QChar::script(c));
}

// Inside a run: its script's letters, the marks and joiners over them, and the tatweel.
bool continuesShapedRun(char32_t c)
{
    const QChar::Script script = QChar::script(c);
    return script == QChar::Script_Inherited || c == tatweel || !readsUnshaped(script);
}

} // namespace

bool needsShaping(QStringView text)
{
    // Every page draws hundreds of texts: the Latin, Greek and Cyrillic ones are let through without a lookup.
    constexpr char16_t firstHebrew = 0x0590;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.unicode() < firstHebrew)
            continue;
        char32_t c = unit.unicode();
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(unit, text.at(++i));
        if (startsShapedRun(c))
            return true;
    }
    return false;
}

QList<QTextLayout::FormatRange> shapedRuns(const QString& text, const QFont& font)
{
    QFont shaped = font;
    shaped.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() & ~QFont::PreferNoShaping));
    QTextCharFormat format;
    format.setFont(shaped);

    QList<QTextLayout::FormatRange> runs;
    qsizetype start = -1;
    const auto close = [&](qsizetype end) {
        if (start >= 0)
            runs.append(QTextLayout::FormatRange{int(start), int(end - start), format});
        start = -1;
    };
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text.at(i).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        if (start < 0 ? startsShapedRun(c) : continuesShapedRun(c)) {
            if (start < 0)
                start = i;
        } else {
            close(i);
        }
        i += units;
    }
    close(text.size());
    return runs;
}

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
