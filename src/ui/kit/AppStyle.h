#pragma once

#include <QPalette>
#include <QString>

class QAbstractButton;
class QApplication;
class QFont;
class QWidget;

// The dark look of the whole application: the Fusion style, a palette and one style sheet, all generated from the
// theme and generated again whenever the accent or the mood changes.
namespace AppStyle {

// Applies the look to the application and keeps it following the theme, with the kit's behaviour of pickers under
// the wheel. Call once, after Fonts::load().
void install(QApplication& application);

QPalette palette();
QString styleSheet();

// Gives the widget its own palette so that it lasts. Under the application's style sheet, each polish of a widget
// (when a host moves it to another parent, when the style sheet changes with the accent) first puts back the
// palette the widget had at its previous polish: a palette set afterwards with QWidget::setPalette alone is lost
// then. This one is taken as the widget's palette from now on, whoever hosts the widget later.
void setPalette(QWidget* widget, const QPalette& palette);

enum class ButtonLook { primary, ghost };

// Gives a button one of the looks of the style sheet, its font and, when a symbol is named, an icon drawn in the
// colour that look's label takes (kept following the theme).
void styleButton(QAbstractButton* button, ButtonLook look, const QFont& font, const QString& systemImage);

} // namespace AppStyle
