/*
 * Turns the theme's current colours into an application palette and a style sheet, and applies
 * both again on each accent or mood change. Buttons join in through the kitLook property, which
 * the sheet's selectors match, while their icons are coloured apart, since a style sheet can't
 * tint them. Widgets with a palette of their own go through setPalette here, which works with the
 * style's polishing.
 */
#include "AppStyle.h"

#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/KeyboardFocus.h"
#include "kit/PickerWheel.h"
#include "kit/QtPartNames.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace AppStyle {

namespace {

// Writes a colour in the style sheet's notation, with the opacity as a fraction of three decimals:
// 0.05 becomes 0.050. QString::number writes a point whatever the locale.
QString css(const QColor& colour)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(QString::number(colour.alphaF(), 'f', 3));
}

void apply(QApplication& application)
{
    application.setPalette(palette());
    application.setStyleSheet(styleSheet());
}

// The icon's counterpart of the label colours in styleSheet(): the two must agree, or a button's
// icon and text differ.
QColor labelColour(ButtonLook look)
{
    return look == ButtonLook::primary ? Theme::onAccent() : QColor(Qt::white);
}

// These words are the values the [kitLook="..."] selectors compare with; a name changed here must
// be changed in the sheet too.
QString lookName(ButtonLook look)
{
    return look == ButtonLook::primary ? QStringLiteral("primary") : QStringLiteral("ghost");
}

} // namespace

void install(QApplication& application)
{
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    application.setFont(Fonts::font(13));
    apply(application);
    PickerWheel::install(application);
    KeyboardFocus::install(application);
    QtPartNames::install(application);
    // The flag guards the connections alone: a further call applies the look again, but doesn't
    // make each theme change rebuild it twice.
    static bool following = false;
    if (following)
        return;
    following = true;
    // The application is also the connection's context, so the captured reference isn't used once
    // the application is gone.
    QObject::connect(
        &Theme::source(), &ThemeSource::accentChanged, &application, [&application] { apply(application); });
    QObject::connect(&Theme::source(), &ThemeSource::moodChanged, &application, [&application] { apply(application); });
}

QPalette palette()
{
    QPalette palette;
    const QColor white(Qt::white);
    palette.setColor(QPalette::Window, Theme::background());
    palette.setColor(QPalette::WindowText, white);
    palette.setColor(QPalette::Base, Theme::card());
    palette.setColor(QPalette::AlternateBase, Theme::raised());
    palette.setColor(QPalette::Text, white);
    palette.setColor(QPalette::BrightText, white);
    palette.setColor(QPalette::Button, Theme::raised());
    palette.setColor(QPalette::ButtonText, white);
    palette.setColor(QPalette::ToolTipBase, Theme::raised());
    palette.setColor(QPalette::ToolTipText, white);
    palette.setColor(QPalette::PlaceholderText, Theme::textMuted());
    palette.setColor(QPalette::Highlight, Theme::accent());
    palette.setColor(QPalette::HighlightedText, Theme::onAccent());
    palette.setColor(QPalette::Link, Theme::accent());
    palette.setColor(QPalette::Light, Theme::raised().lighter(130));
    palette.setColor(QPalette::Midlight, Theme::raised());
    palette.setColor(QPalette::Mid, Theme::card());
    palette.setColor(QPalette::Dark, Theme::background());
    palette.setColor(QPalette::Shadow, Qt::black);
    // Must follow the colours above: setColor without a group writes to all the groups, the
    // disabled one included, and would undo these.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, Theme::textMuted());
    return palette;
}

// The first arg call fills %1 to %9 and the second %10 to %13, as each takes the lowest numbers
// left. The arguments therefore stand in the order of the numbers, not of the text, and %5 and %6
// serve both the ghost button and the tool tip. A further colour takes %14 and goes at the end of
// the second call.
QString styleSheet()
{
    const QColor accent = Theme::accent();
    const QColor white(Qt::white);
    // Borders sit inside the button's edge: the padding is one point less than the look's so the outer size stays.
    return QStringLiteral(
        "QPushButton[kitLook=\"primary\"] { background-color: %1; color: %2; border: none; border-radius: 7px;"
        " padding: 8px 14px; }\n"
        "QPushButton[kitLook=\"primary\"]:pressed { background-color: %3; }\n"
        "QPushButton[kitLook=\"ghost\"] { background-color: %4; color: %5; border: 1px solid %6;"
        " border-radius: 7px; padding: 5px 9px; }\n"
        "QPushButton[kitLook=\"ghost\"]:pressed { background-color: %7; }\n"
        "QToolTip { background-color: %8; color: %5; border: 1px solid %6; }\n"
        // A disabled button (during a validation, without what it needs) looks it: faded fill, muted label.
        "QPushButton[kitLook=\"primary\"]:disabled { background-color: %9; color: %10; }\n"
        "QPushButton[kitLook=\"ghost\"]:disabled { background-color: %11; color: %12; border-color: %13; }\n")
        .arg(css(accent), css(Theme::onAccent()), css(Theme::withOpacity(accent, 0.75)),
            css(Theme::withOpacity(white, 0.05)), css(white), css(Theme::border()),
            css(Theme::withOpacity(white, 0.12)), css(Theme::raised()), css(Theme::withOpacity(accent, 0.35)))
        .arg(css(Theme::withOpacity(Theme::onAccent(), 0.55)), css(Theme::withOpacity(white, 0.02)),
            css(Theme::textMuted()), css(Theme::withOpacity(Theme::border(), 0.5)));
}

void setPalette(QWidget* widget, const QPalette& palette)
{
    // A widget not polished yet has no stored palette to be put back over this one; its first
    // polish will find the new palette.
    if (!widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->setPalette(palette);
        return;
    }
    // The style keeps, per widget, the palette to put back at the next polish: it is the one it finds at a polish.
    QStyle* style = widget->style();
    // The palette is set between the two calls so that the new polish is the one that finds and
    // keeps it.
    style->unpolish(widget);
    widget->setPalette(palette);
    style->polish(widget);
}

void styleButton(QAbstractButton* button, ButtonLook look, const QFont& font, const QString& systemImage)
{
    button->setProperty("kitLook", lookName(look));
    button->setFont(font);
    // A changed property doesn't make the style match its selectors again; polishing anew does.
    button->style()->unpolish(button);
    button->style()->polish(button);
    if (systemImage.isEmpty())
        return;
    // The icon is a square of the label's font size. The font must be sized in pixels: pixelSize()
    // gives -1 for one sized in points.
    const double size = font.pixelSize();
    button->setIconSize(QSize(qRound(size), qRound(size)));
    // Captures by value, as it runs again long after this call, and asks for the label colour each
    // time, so an icon on a primary button takes the current one. The button is the connection's
    // context, which ends the updates with it.
    auto refresh
        = [button, look, systemImage, size] { button->setIcon(Icons::icon(systemImage, labelColour(look), size)); };
    refresh();
    QObject::connect(&Theme::source(), &ThemeSource::accentChanged, button, refresh);
}

} // namespace AppStyle
