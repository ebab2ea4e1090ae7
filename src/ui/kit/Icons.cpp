/*
 * Turns a symbol's name into a drawn glyph. A name is looked up in one sorted table, its code
 * point becomes a one-character string, and that string is drawn as text in the symbol font.
 * pixmap and icon go through the same paint function, so a name missing from the table leaves a
 * warning in the log and an empty picture, not a failure.
 */
#include "Icons.h"

#include "platform/AppFonts.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace Icons {

// The table is built on the first call and lives until the program ends, so references and
// iterators into it stay valid. Its names point at string literals and own nothing.
const std::vector<Symbol>& symbols()
{
    // Keep the rows sorted by the first name, compared character by character: glyph() searches by
    // halves and would miss a row out of place. A dot sorts before letters and digits, a digit
    // before letters, and a name before its own extensions, so "person.2.fill" precedes
    // "person.badge.plus" and "photo" precedes "photo.badge.plus". Several names may share a code
    // point, as "car.fill" and "car.side.fill" do.
    static const std::vector<Symbol> table{
        {u"arrow.down.circle.fill", u"arrow_circle_down", 0xf181},
        {u"arrow.down.doc", u"file_download", 0xe2c4},
        {u"arrow.down.doc.fill", u"download", 0xf090},
        {u"arrow.right", u"arrow_forward", 0xe5c8},
        {u"arrow.right.doc.on.clipboard", u"content_paste_go", 0xea8e},
        {u"arrow.triangle.2.circlepath", u"sync", 0xe627},
        {u"arrow.uturn.backward", u"undo", 0xe166},
        {u"arrow.uturn.backward.circle", u"replay", 0xe042},
        {u"bell.badge.fill", u"notifications_active", 0xe7f7},
        {u"bell.fill", u"notifications", 0xe7f4},
        {u"bolt.car", u"electric_car", 0xeb1c},
        {u"bolt.fill", u"bolt", 0xea0b},
        {u"building.2.fill", u"business", 0xe0af},
        {u"building.columns.fill", u"account_balance", 0xe84f},
        {u"calendar", u"calendar_today", 0xe935},
        {u"car.fill", u"directions_car_filled", 0xeff7},
        {u"car.side", u"directions_car", 0xe531},
        {u"car.side.fill", u"directions_car_filled", 0xeff7},
        {u"chart.bar.fill", u"bar_chart", 0xe26b},
        {u"chart.line.uptrend.xyaxis", u"trending_up", 0xe8e5},
        {u"chart.xyaxis.line", u"show_chart", 0xe6e1},
        {u"checkmark", u"check", 0xe5ca},
        {u"checkmark.circle.fill", u"check_circle", 0xe86c},
        {u"checkmark.icloud.fill", u"cloud_done", 0xe2bf},
        {u"checkmark.seal.fill", u"verified", 0xef76},
        {u"chevron.left", u"chevron_left", 0xe5cb},
        {u"chevron.right", u"chevron_right", 0xe5cc},
        {u"circle.fill", u"circle", 0xef4a},
        {u"circle.lefthalf.filled", u"contrast", 0xeb37},
        {u"clock.fill", u"schedule", 0xe8b5},
        {u"cpu", u"memory", 0xe322},
        {u"desktopcomputer", u"desktop_windows", 0xe30c},
        {u"doc.fill", u"insert_drive_file", 0xe24d},
        {u"doc.on.doc", u"content_copy", 0xe14d},
        {u"doc.on.doc.fill", u"file_copy", 0xe173},
        {u"doc.richtext", u"picture_as_pdf", 0xe415},
        {u"doc.text", u"text_snippet", 0xf1c6},
        {u"doc.text.fill", u"description", 0xe873},
        {u"ellipsis", u"more_horiz", 0xe5d3},
        {u"ellipsis.circle", u"pending", 0xef64},
        {u"envelope", u"mail_outline", 0xe0e1},
        {u"envelope.badge.fill", u"mark_email_unread", 0xf18a},
        {u"eurosign", u"euro", 0xea15},
        {u"eurosign.circle.fill", u"euro_symbol", 0xe926},
        {u"exclamationmark.circle.fill", u"error", 0xe000},
        {u"exclamationmark.icloud.fill", u"sync_problem", 0xe629},
        {u"exclamationmark.triangle", u"warning_amber", 0xf083},
        {u"exclamationmark.triangle.fill", u"warning", 0xe002},
        {u"externaldrive.badge.icloud", u"backup", 0xe864},
        {u"externaldrive.fill", u"storage", 0xe1db},
        {u"folder", u"folder", 0xe2c7},
        {u"gauge.with.dots.needle.67percent", u"speed", 0xe9e4},
        {u"gearshape", u"settings", 0xe8b8},
        {u"globe", u"language", 0xe894},
        {u"globe.europe.africa.fill", u"public", 0xe80b},
        {u"hourglass", u"hourglass_empty", 0xe88b},
        {u"icloud.and.arrow.down.fill", u"cloud_download", 0xe2c0},
        {u"icloud.and.arrow.up.fill", u"cloud_upload", 0xe2c3},
        {u"icloud.slash.fill", u"cloud_off", 0xe2c1},
        {u"info.circle.fill", u"info", 0xe88e},
        {u"iphone", u"smartphone", 0xe32c},
        {u"link", u"link", 0xe157},
        {u"list.bullet.rectangle", u"list_alt", 0xe0ee},
        {u"lock.fill", u"lock", 0xe897},
        {u"magnifyingglass", u"search", 0xe8b6},
        {u"network", u"hub", 0xe9f4},
        {u"note.text", u"sticky_note_2", 0xf1fc},
        {u"paintpalette.fill", u"palette", 0xe40a},
        {u"paperclip", u"attach_file", 0xe226},
        {u"paperplane.fill", u"send", 0xe163},
        {u"pencil", u"edit", 0xe3c9},
        {u"person.2.fill", u"people", 0xe7fb},
        {u"person.badge.plus", u"person_add", 0xe7fe},
        {u"person.crop.circle.badge.plus", u"person_add_alt_1", 0xef65},
        {u"person.crop.rectangle.stack", u"recent_actors", 0xe03f},
        {u"person.fill", u"person", 0xe7fd},
        {u"phone.fill", u"phone", 0xe0cd},
        {u"photo", u"image", 0xe3f4},
        {u"photo.badge.plus", u"add_photo_alternate", 0xe43e},
        {u"photo.on.rectangle.angled", u"photo_library", 0xe413},
        {u"plus", u"add", 0xe145},
        {u"slider.horizontal.3", u"tune", 0xe429},
        {u"sparkles", u"auto_awesome", 0xe65f},
        {u"square.and.arrow.down", u"file_download", 0xe2c4},
        {u"square.and.arrow.down.fill", u"download", 0xf090},
        {u"square.and.arrow.up", u"ios_share", 0xe6b8},
        {u"square.split.2x1", u"vertical_split", 0xe949},
        {u"tablecells", u"table_chart", 0xe265},
        {u"text.alignleft", u"format_align_left", 0xe236},
        {u"trash", u"delete", 0xe872},
        {u"tray.and.arrow.down", u"move_to_inbox", 0xe168},
        {u"tray.and.arrow.down.fill", u"move_to_inbox", 0xe168},
        {u"tray.full.fill", u"inbox", 0xe156},
        {u"wrench.and.screwdriver.fill", u"build", 0xe869},
        {u"xmark", u"close", 0xe5cd},
        {u"xmark.circle.fill", u"cancel", 0xe5c9},
    };
    return table;
}

std::optional<char32_t> glyph(QStringView name)
{
    const auto& table = symbols();
    // Finds the first row whose name is not less than the one asked for. That is the match if
    // there is one, and otherwise the place where it would stand.
    const auto found = std::lower_bound(table.begin(), table.end(), name,
        [](const Symbol& symbol, QStringView key) { return QStringView(symbol.name) < key; });
    // Both tests are needed. A name after the last row gives end(), which must not be read, and a
    // missing name can land on a neighbour: "car" stops at "car.fill", which is not equal and
    // yields nothing.
    if (found == table.end() || QStringView(found->name) != name)
        return std::nullopt;
    return found->codepoint;
}

QFont font(double size)
{
    QFont font(AppFonts::symbolFamily);
    // Qt refuses a pixel size of zero or less, so a tiny size such as 0.4 is raised to 1.
    font.setPixelSize(qMax(1, qRound(size)));
    // Without this Qt may take a glyph the font lacks from another font, and a foreign character
    // would appear in place of the symbol.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void paint(QPainter& painter, const QRectF& box, QStringView name, const QColor& color, double size)
{
    const std::optional<char32_t> codepoint = glyph(name);
    // Returning before save() keeps the painter's saved states balanced.
    if (!codepoint) {
        qWarning("Icons: no glyph for the symbol \"%s\"", qPrintable(name.toString()));
        return;
    }
    painter.save();
    painter.setFont(font(size));
    // Text takes its colour from the pen, not from the brush.
    painter.setPen(color);
    // The length of 1 is required: the code point is a single value with no terminating zero after
    // it.
    painter.drawText(box, Qt::AlignCenter, QString::fromUcs4(&*codepoint, 1));
    painter.restore();
}

// The size is in device-independent pixels, and the ratio only adds real pixels behind them. An
// unknown name still gives an image of the full size, wholly transparent.
QPixmap pixmap(QStringView name, const QColor& color, double size, qreal devicePixelRatio)
{
    // Rounded up so that a fractional size is not cut: 14.2 gives a side of 15, and at a ratio of
    // 2 an image of 30 × 30 real pixels.
    const int side = qMax(1, qCeil(size));
    QPixmap image(QSize(side, side) * devicePixelRatio);
    // Set before the painter is opened, so that drawing below is in logical units and the box of
    // side × side covers the whole image.
    image.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined until it is filled.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(painter, QRectF(0, 0, side, side), name, color, size);
    return image;
}

QIcon icon(QStringView name, const QColor& color, double size)
{
    QIcon result;
    // The same symbol at one and two real pixels per unit; Qt picks the one that suits the screen,
    // so it stays sharp on a dense display.
    result.addPixmap(pixmap(name, color, size, 1));
    result.addPixmap(pixmap(name, color, size, 2));
    return result;
}

} // namespace Icons
