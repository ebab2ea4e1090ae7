/*
 * Maps a background mood to its three colours and to its French label. Both functions switch over
 * every mood without a default branch, so a compiler with switch warnings on can point at a mood
 * added to the enum but not here.
 */
#include "BackgroundMood.h"

MoodPalette backgroundMoodPalette(BackgroundMood mood)
{
    switch (mood) {
    case BackgroundMood::noir:
        return {QColor(10, 10, 10), QColor(22, 23, 25), QColor(32, 33, 36)};
    case BackgroundMood::anthracite:
        return {QColor(24, 26, 30), QColor(36, 39, 44), QColor(48, 51, 57)};
    case BackgroundMood::nuit:
        return {QColor(9, 13, 24), QColor(18, 25, 42), QColor(28, 37, 58)};
    case BackgroundMood::foret:
        return {QColor(9, 17, 13), QColor(18, 30, 24), QColor(28, 42, 34)};
    case BackgroundMood::bordeaux:
        return {QColor(20, 9, 12), QColor(34, 18, 22), QColor(47, 27, 32)};
    }
    // Reached only by a value outside the enum's list; the inner call then takes the noir case, so
    // it goes one level deep.
    return backgroundMoodPalette(BackgroundMood::noir);
}

QString backgroundMoodLabel(BackgroundMood mood)
{
    switch (mood) {
    case BackgroundMood::noir:
        return QStringLiteral("Noir");
    case BackgroundMood::anthracite:
        return QStringLiteral("Anthracite");
    case BackgroundMood::nuit:
        return QStringLiteral("Bleu nuit");
    case BackgroundMood::foret:
        return QStringLiteral("Vert forêt");
    case BackgroundMood::bordeaux:
        return QStringLiteral("Bordeaux");
    }
    return QStringLiteral("Noir");
}
