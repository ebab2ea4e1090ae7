#include "Theme.h"

#include "kit/ThemeSource.h"
#include "platform/HexColor.h"

#include <QWidget>

#include <array>

namespace Theme {

namespace {

struct MoodTones {
    const char16_t* mood;
    std::array<std::array<int, 3>, 3> tones;
};

constexpr std::array moodTable{
    MoodTones{u"noir", {{{10, 10, 10}, {22, 23, 25}, {32, 33, 36}}}},
    MoodTones{u"anthracite", {{{24, 26, 30}, {36, 39, 44}, {48, 51, 57}}}},
    MoodTones{u"nuit", {{{9, 13, 24}, {18, 25, 42}, {28, 37, 58}}}},
    MoodTones{u"foret", {{{9, 17, 13}, {18, 30, 24}, {28, 42, 34}}}},
    MoodTones{u"bordeaux", {{{20, 9, 12}, {34, 18, 22}, {47, 27, 32}}}},
};

QColor rgb(const std::array<int, 3>& components)
{
    return QColor(components[0], components[1], components[2]);
}

const MoodTones& moodTones(const QString& mood)
{
    for (const MoodTones& entry : moodTable) {
        if (QStringView(entry.mood) == mood)
            return entry;
    }
    return moodTable.front();
}

} // namespace

QColor border()
{
    static const QColor colour = QColor::fromRgbF(1, 1, 1, 0.07f);
    return colour;
}

QColor textSecondary()
{
    static const QColor colour(167, 171, 178);
    return colour;
}

QColor textMuted()
{
    static const QColor colour(111, 116, 124);
    return colour;
}

QColor success()
{
    static const QColor colour(52, 199, 120);
    return colour;
}

QColor accent()
{
    return HexColor::color(source().accentHex().value_or(QStringLiteral("#EE5A0E")));
}

QColor onAccent()
{
    const std::optional<QString>& accentHex = source().accentHex();
    if (!accentHex)
        return Qt::white;
    return HexColor::inkOn(*accentHex);
}

Tones tones(const QString& mood)
{
    const MoodTones& entry = moodTones(mood);
    return {rgb(entry.tones[0]), rgb(entry.tones[1]), rgb(entry.tones[2])};
}

QStringList moods()
{
    QStringList names;
    for (const MoodTones& entry : moodTable)
        names.append(QString::fromUtf16(entry.mood));
    return names;
}

QColor background()
{
    return tones(source().mood()).background;
}

QColor card()
{
    return tones(source().mood()).card;
}

QColor raised()
{
    return tones(source().mood()).raised;
}

QColor color(JobStatus status)
{
    switch (status) {
    case JobStatus::planned:
        return textSecondary();
    case JobStatus::inProgress:
        return accent();
    case JobStatus::done:
        return success();
    case JobStatus::cancelled:
        return textMuted();
    }
    return textSecondary();
}

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

ThemeSource& source()
{
    static ThemeSource* const instance = new ThemeSource;
    return *instance;
}

void repaintOnChange(QWidget* widget)
{
    QObject::connect(&source(), &ThemeSource::accentChanged, widget, qOverload<>(&QWidget::update));
    QObject::connect(&source(), &ThemeSource::moodChanged, widget, qOverload<>(&QWidget::update));
}

} // namespace Theme
