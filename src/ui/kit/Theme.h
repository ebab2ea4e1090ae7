#pragma once

#include "model/JobStatus.h"

#include <QColor>
#include <QStringList>

class Branding;
class QWidget;
class ThemeSource;

// The one palette of the interface. Four colours are fixed; the accent, its ink and the three background tones
// follow the branding and are read afresh at every call, so a widget that paints with them only has to repaint
// when the source changes (repaintOnChange).
namespace Theme {

QColor border(); // white at 0.07
QColor textSecondary();
QColor textMuted();
QColor success();
QColor linkError(); // errors of the client-link, intake and branding sheets: a soft red that reads on every mood

QColor accent(); // the branding's accent, the product orange when none is set or it cannot be read
QColor onAccent(); // black or white, whichever reads better on the accent
QColor background(); // tone 0 of the mood: pages
QColor card(); // tone 1: cards and input fields
QColor raised(); // tone 2: rows and small cards inside cards

QColor color(JobStatus status);

// The colour at that opacity (0 to 1).
QColor withOpacity(QColor colour, double opacity);

// The three tones of a background mood given by its raw text; an unknown text gives those of "noir".
struct Tones {
    QColor background;
    QColor card;
    QColor raised;
};
Tones tones(const QString& mood);
QStringList moods(); // the raw texts of the five moods, in their order

// The process-wide inputs of the theme, which the branding drives.
ThemeSource& source();

// Makes the theme take the branding's accent and mood now and whenever they change, for as long as the branding
// lives.
void follow(const Branding& branding);

// Repaints the widget whenever the accent or the mood changes.
void repaintOnChange(QWidget* widget);

} // namespace Theme
