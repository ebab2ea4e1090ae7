/*
 * Gives the interface its colours, some fixed and some worked out at each call from the one
 * ThemeSource. follow() copies a branding's accent and mood into that source, whose signals then
 * repaint the widgets registered with repaintOnChange(). Nothing derived from the source is cached
 * here, so a painter that asks again gets the new colour.
 */
#include "Theme.h"

#include "account/BackgroundMood.h"
#include "account/Branding.h"
#include "kit/ThemeSource.h"
#include "platform/HexColor.h"

#include <QWidget>

namespace Theme {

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

QColor linkError()
{
    return QColor::fromRgbF(1.0f, 0.55f, 0.5f);
}

QColor accent()
{
    // value_or() covers only an absent accent; a text that is present goes to HexColor::color() as
    // it stands.
    return HexColor::color(source().accentHex().value_or(HexColor::productAccentText));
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
    const MoodPalette palette = backgroundMoodPalette(fromRawText(mood, BackgroundMood::noir));
    return {palette.screen, palette.card, palette.row};
}

QStringList moods()
{
    QStringList names;
    for (const BackgroundMood mood : allCases<BackgroundMood>())
        names.append(rawText(mood));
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
    // Reached only by a value outside the four cases. With no default label, the compiler can warn
    // when a new status is left out of the switch.
    return textSecondary();
}

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

ThemeSource& source()
{
    // Built on the first call and never deleted, so it still exists for whatever asks for the
    // theme while the process ends.
    static ThemeSource* const instance = new ThemeSource;
    return *instance;
}

void follow(const Branding& branding)
{
    // Both lambdas hold the branding by reference. It is also the sender of the connections below,
    // which end with it, so neither runs after it has gone.
    const auto takeAccent = [&branding] { source().setAccentHex(branding.accentHex()); };
    const auto takeMood = [&branding] { source().setMood(rawText(branding.background())); };
    // The signals tell only of later changes, so the present values are taken by hand first.
    takeAccent();
    takeMood();
    QObject::connect(&branding, &Branding::accentHexChanged, &source(), takeAccent);
    QObject::connect(&branding, &Branding::backgroundChanged, &source(), takeMood);
}

void repaintOnChange(QWidget* widget)
{
    // The widget is the receiver, so its connections end when it is destroyed.
    QObject::connect(&source(), &ThemeSource::accentChanged, widget, qOverload<>(&QWidget::update));
    QObject::connect(&source(), &ThemeSource::moodChanged, widget, qOverload<>(&QWidget::update));
}

} // namespace Theme
