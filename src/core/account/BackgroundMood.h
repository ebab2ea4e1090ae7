#pragma once

#include "model/RawEnum.h"

#include <QColor>
#include <QString>

// The dark background of every screen, chosen by the workshop. Each mood has three tones.
enum class BackgroundMood { noir, anthracite, nuit, foret, bordeaux };

template <> struct RawEnumTable<BackgroundMood> {
    static constexpr std::array entries{
        RawEnumEntry<BackgroundMood>{BackgroundMood::noir, u"noir"},
        RawEnumEntry<BackgroundMood>{BackgroundMood::anthracite, u"anthracite"},
        RawEnumEntry<BackgroundMood>{BackgroundMood::nuit, u"nuit"},
        RawEnumEntry<BackgroundMood>{BackgroundMood::foret, u"foret"},
        RawEnumEntry<BackgroundMood>{BackgroundMood::bordeaux, u"bordeaux"},
    };
};

struct MoodPalette {
    QColor screen; // screens, sheets, the waiting and sign-in screens
    QColor card; // cards and entry fields
    QColor row; // rows and small cards inside cards

    friend bool operator==(const MoodPalette&, const MoodPalette&) = default;
};

MoodPalette backgroundMoodPalette(BackgroundMood mood);

// The name shown in the branding settings.
QString backgroundMoodLabel(BackgroundMood mood);
