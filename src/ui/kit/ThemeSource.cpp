/*
 * Stores the accent and the mood, assigning before it emits, so that a slot reading the source
 * back gets the new value.
 */
#include "ThemeSource.h"

void ThemeSource::setAccentHex(const std::optional<QString>& accentHex)
{
    const bool changed = m_accentHex != accentHex;
    m_accentHex = accentHex;
    if (changed)
        emit accentChanged();
}

void ThemeSource::setMood(const QString& mood)
{
    const bool changed = m_mood != mood;
    m_mood = mood;
    if (changed)
        emit moodChanged();
}
