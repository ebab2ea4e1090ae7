/*
 * Shows the modified zones of two compared files in a dialog, with a field that jumps to a
 * hexadecimal address. Typing runs `applyFilter`, which asks `HexDiffText` for the first zone to
 * list and moves the start of `RegionModel` there; the zones themselves are not copied or removed.
 * `RegionList` turns mouse positions into a text selection and `RegionDelegate` paints it, both
 * relying on `RegionRow` for the geometry of a row. Two numberings are in use: a row counts from
 * the first listed zone, a zone number counts from the start of the result, and the selection is
 * kept by zone number.
 */
#include "HexDiffView.h"

#include "files/RegionRow.h"
#include "kit/FocusAnnouncement.h"
#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/KitLabel.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/ScreenFit.h"
#include "kit/SearchField.h"
#include "kit/SectionTitle.h"
#include "kit/Theme.h"
#include "kit/WrappedText.h"

#include "library/HexDiffText.h"
#include "platform/LocaleFormat.h"

#include <QAbstractListModel>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The kept zones from the first one listed on.
class RegionModel final : public QAbstractListModel {
public:
    // The model's list must keep the order of the result's regions, because `applyFilter` computes
    // the first index on the result and applies it here.
    RegionModel(QList<FileStore::DiffRegion> regions, QObject* parent)
        : QAbstractListModel(parent), m_regions(std::move(regions))
    {
    }

    // Every row stands for another zone once the start moves, hence a full reset, which
    // invalidates the view's indexes. With 10 zones and a start of 4, row 0 is zone 4 and 6 rows
    // remain. The start may equal the number of zones, which leaves no row, but must not exceed
    // it.
    void setFirst(qsizetype first)
    {
        if (first == m_first)
            return;
        beginResetModel();
        m_first = first;
        endResetModel();
    }
    qsizetype first() const { return m_first; }
    const FileStore::DiffRegion& region(int row) const { return m_regions[m_first + row]; }
    // The zone of a row, counted among all the kept zones, whatever the filter.
    qsizetype zone(int row) const { return m_first + row; }
    const FileStore::DiffRegion& zoneRegion(qsizetype zone) const { return m_regions[zone]; }
    // The row of a zone; -1 while the filter leaves it out.
    int row(qsizetype zone) const { return zone >= m_first && zone < m_regions.size() ? int(zone - m_first) : -1; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat list: a valid parent is a row, and rows have no children.
        return parent.isValid() ? 0 : int(m_regions.size() - m_first);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Rows are painted straight from their region by the delegate, so the accessible text is
        // all the model has to supply.
        if (!index.isValid() || role != Qt::AccessibleTextRole)
            return {};
        const FileStore::DiffRegion& zone = region(index.row());
        return HexDiffText::rowText(zone);
    }

private:
    QList<FileStore::DiffRegion> m_regions; // shares the result's list
    qsizetype m_first = 0;
};

// The list of zones, in which the address and the two lines of bytes of each zone are texts: the user selects in
// one of them with the mouse (a double click takes a word) and copies the selection with the copy shortcut. Only
// the row under the mouse is looked at, so the number of zones costs nothing.
class RegionList final : public QListView {
public:
    // Keyed by zone number rather than row, so a selection stays with its zone when the filter
    // moves the rows, even while that zone is not listed.
    struct Selection {
        qsizetype zone = 0;
        RegionRow::Span span;
    };

    RegionList(RegionModel* zones, QWidget* parent) : QListView(parent), m_zones(zones)
    {
        setModel(zones);
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setMouseTracking(true);
    }

    const std::optional<Selection>& selection() const { return m_selection; }

    QString selectedText() const
    {
        if (!m_selection)
            return QString();
        const RegionRow::Span& span = m_selection->span;
        // A drag to the left leaves `to` before `from`. From 7 to 3 gives `mid(3, 4)`, the same
        // text as a drag from 3 to 7. A plain click leaves both equal and the text empty.
        const int from = std::min(span.from, span.to);
        const int to = std::max(span.from, span.to);
        // Looked up by zone number, so the text can be read even when the filter leaves its row
        // out.
        return RegionRow(m_zones->zoneRegion(m_selection->zone)).text(span.field).mid(from, to - from);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QListView::mousePressEvent(event);
        // A press on a text starts an empty span there, the anchor a drag extends from. A press
        // beside the texts clears the selection.
        const std::optional<Place> place = placeAt(event->position());
        m_dragging = place.has_value();
        changeSelection(place ? std::optional(Selection{place->zone, {place->field, place->position, place->position}})
                              : std::nullopt);
        // The copy shortcut is handled in this list's `keyPressEvent`, so the list needs the
        // keyboard after a click.
        setFocus(Qt::MouseFocusReason);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Outside a drag, moving the mouse just sets the cursor that tells selectable text from
        // the rest. These moves arrive without a button held because the viewport tracks the
        // mouse.
        if (!m_dragging || !m_selection) {
            const std::optional<Place> place = placeAt(event->position());
            viewport()->setCursor(place ? Qt::IBeamCursor : Qt::ArrowCursor);
            return;
        }
        const int row = m_zones->row(m_selection->zone);
        // The filter may have left the zone out since the press; there is then no row to measure
        // against.
        if (row < 0)
            return;
        const QRect rect = visualRect(model()->index(row, 0));
        Selection extended = *m_selection;
        // The position is measured in the row and field where the press landed, wherever the mouse
        // is now. The selection therefore stays within one text, and `from` stays put as the
        // anchor.
        extended.span.to = rowOf(row).position(rect, extended.span.field, event->position());
        changeSelection(extended);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_dragging = false;
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const std::optional<Place> place = placeAt(event->position());
        if (!place)
            return;
        const int row = m_zones->row(place->zone);
        changeSelection(Selection{place->zone, rowOf(row).word(place->field, place->position)});
        // The second press of a double click arrives here and not in `mousePressEvent`. With no
        // drag under way, a small move before the release cannot alter the selected word.
        m_dragging = false;
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // The shortcut is consumed even when nothing is selected; the clipboard then keeps what it
        // had.
        if (event->matches(QKeySequence::Copy)) {
            const QString selected = selectedText();
            if (!selected.isEmpty())
                QGuiApplication::clipboard()->setText(selected);
            event->accept();
            return;
        }
        QListView::keyPressEvent(event);
    }

private:
    struct Place {
        qsizetype zone;
        RegionRow::Field field;
        int position;
    };

    RegionRow rowOf(int row) const { return RegionRow(m_zones->region(row)); }

    std::optional<Place> placeAt(const QPointF& point) const
    {
        // The rows ask for no width of their own and are drawn across the list: a row is found by its height.
        const QModelIndex index = indexAt(QPoint(0, int(point.y())));
        if (!index.isValid())
            return std::nullopt;
        const QRect rect = visualRect(index);
        const RegionRow row = rowOf(index.row());
        const std::optional<RegionRow::Field> field = row.fieldAt(rect, point);
        if (!field)
            return std::nullopt;
        // The model turns the row into a zone number here, so what callers store does not depend
        // on the filter.
        return Place{m_zones->zone(index.row()), *field, row.position(rect, *field, point)};
    }

    // Repaints the row losing the selection and the one gaining it, so the first call has to come
    // before the assignment. When both are the same row, Qt merges the two updates. A zone that is
    // not listed needs no repaint.
    void changeSelection(std::optional<Selection> selection)
    {
        const auto repaint = [this](const std::optional<Selection>& shown) {
            if (!shown)
                return;
            const int row = m_zones->row(shown->zone);
            if (row >= 0)
                viewport()->update(visualRect(model()->index(row, 0)));
        };
        repaint(m_selection);
        m_selection = std::move(selection);
        repaint(m_selection);
    }

    RegionModel* m_zones;
    std::optional<Selection> m_selection;
    bool m_dragging = false;
};

// Paints each zone with RegionRow, its selection behind its text, and a separator line under it.
class RegionDelegate final : public QStyledItemDelegate {
public:
    RegionDelegate(const RegionModel* model, RegionList* list) : QStyledItemDelegate(list), m_model(model), m_list(list)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        std::optional<RegionRow::Span> selected;
        // Compared by zone number: after a jump the same row number may show another zone, which
        // must not inherit the highlight.
        if (const auto& selection = m_list->selection(); selection && selection->zone == m_model->zone(index.row()))
            selected = selection->span;
        RegionRow(m_model->region(index.row())).paint(*painter, option.rect, selected);
        painter->save();
        painter->setPen(QPen(Theme::border(), 1));
        // The bottom pixel line of the row's own rectangle, so the separator adds nothing to the
        // height in `sizeHint`.
        const int y = option.rect.bottom();
        painter->drawLine(option.rect.left() + RegionRow::sideMargin, y, option.rect.right(), y);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Heights come from `RegionRow`, the class that also paints and hit-tests the row, so the
        // space reserved matches what is drawn.
        return QSize(option.rect.width(), RegionRow(m_model->region(index.row())).height());
    }

private:
    const RegionModel* m_model;
    const RegionList* m_list;
};

QWidget* legendItem(const QString& systemImage, const QString& name, const QColor& color, QWidget* parent)
{
    auto* item = new QWidget(parent);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* symbol = new QLabel(item);
    // Drawn for the screen's pixel ratio, so that the small symbol stays sharp on dense displays.
    symbol->setPixmap(Icons::pixmap(systemImage, color, 11, item->devicePixelRatioF()));
    row->addWidget(symbol);
    auto* text = new WrappedText(
        name, Fonts::font(11, Fonts::semibold), [color] { return color; }, item);
    text->setObjectName(QStringLiteral("legendName"));
    row->addWidget(text, 1);
    return item;
}

} // namespace

HexDiffView::HexDiffView(
    FileStore::DiffResult result, const QString& originalName, const QString& modifiedName, QWidget* parent)
    : QDialog(parent), m_result(std::move(result))
{
    setObjectName(QStringLiteral("hexDiffView"));
    setWindowTitle(QStringLiteral("Comparaison hexadécimale"));
    ScreenFit::fixSize(this, QSize(980, 680));
    setWindowModality(Qt::WindowModal);
    Theme::repaintOnChange(this);
    const QLocale& locale = LocaleFormat::belgianFrench;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    header->setAlignment(Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(
        new SectionTitle(QStringLiteral("Comparaison hexadécimale"), QStringLiteral("square.split.2x1"), this));
    titles->addWidget(
        KitLabel::make(QStringLiteral("ZONES MODIFIÉES"), Fonts::font(20, QFont::Black, true), Qt::white, this));
    m_summary = KitLabel::make(HexDiffText::summary(m_result, locale), Fonts::font(12), Theme::textSecondary(), this);
    m_summary->setObjectName(QStringLiteral("diffSummary"));
    titles->addWidget(m_summary);
    header->addLayout(titles);
    header->addStretch(1);
    m_search = new SearchField(QStringLiteral("Aller à l'adresse (hex)"), this);
    m_search->setObjectName(QStringLiteral("jumpTo"));
    m_search->setFixedWidth(220);
    // Inter's contextual alternates draw the x of "0x100000" as a multiplication sign; the monospaced design has none.
    m_search->lineEdit()->setFont(Fonts::monospaced(13));
    header->addWidget(m_search, 0, Qt::AlignTop);
    auto* close = new QPushButton(QStringLiteral("Fermer"), this);
    close->setObjectName(QStringLiteral("closeDiff"));
    PrimaryButtonStyle::apply(close);
    close->setAutoDefault(false);
    // As the default button it answers Return in the dialog, which is why `eventFilter` has to
    // catch that key in the search field.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Return in the field jumps rather than closes: the keyboard goes to the zone holding the address.
    m_search->lineEdit()->installEventFilter(this);
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto* legend = new QHBoxLayout;
    legend->setContentsMargins(20, 0, 20, 10);
    legend->setSpacing(16);
    legend->addWidget(legendItem(QStringLiteral("doc.fill"), originalName, Theme::textSecondary(), this), 1);
    legend->addWidget(legendItem(QStringLiteral("bolt.fill"), modifiedName, Theme::accent(), this), 1);
    legend->addStretch(1);
    m_limit = KitLabel::make(
        HexDiffText::limitNote(m_result, locale), Fonts::font(11, Fonts::semibold), Theme::textMuted(), this);
    m_limit->setObjectName(QStringLiteral("limitNote"));
    // An empty note is hidden, so that it takes no place or spacing in the legend row.
    m_limit->setVisible(!m_limit->text().isEmpty());
    legend->addWidget(m_limit);
    layout->addLayout(legend);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(Theme::border().name(QColor::HexArgb)));
    layout->addWidget(divider);

    auto* model = new RegionModel(m_result.regions, this);
    auto* list = new RegionList(model, this);
    // `m_list` is held as a plain list view, yet `selectedText` and `applyFilter` cast it and its
    // model back to `RegionList` and `RegionModel`. Replacing either here means changing those
    // casts.
    m_list = list;
    m_list->setObjectName(QStringLiteral("regionList"));
    m_list->setAccessibleName(QStringLiteral("Zones modifiées"));
    m_list->setItemDelegate(new RegionDelegate(model, list));
    m_list->setFrameShape(QFrame::NoFrame);
    // The list's own row selection is off because the selection is one of text, kept by
    // `RegionList`. The current row still works and is what `applyFilter` moves.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Thousands of rows of their own heights: the first ones show while the rest are laid out.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(200);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    layout->addWidget(m_list, 1);

    connect(m_search, &SearchField::textChanged, this, &HexDiffView::applyFilter);
    m_search->lineEdit()->setFocus();
}

QString HexDiffView::jumpTo() const
{
    return m_search->text();
}

void HexDiffView::setJumpTo(const QString& text)
{
    m_search->setText(text);
    // Filters directly, so the list is up to date on return whether or not setting the text raised
    // the change signal. A second run finds the same first zone and resets nothing.
    applyFilter();
}

QList<FileStore::DiffRegion> HexDiffView::regions() const
{
    // Computed from the result and the field's text, not read back from the list's model.
    return HexDiffText::listed(m_result.regions, jumpTo());
}

QString HexDiffView::selectedText() const
{
    return static_cast<const RegionList*>(m_list)->selectedText();
}

QString HexDiffView::summaryText() const
{
    return m_summary->text();
}

QString HexDiffView::limitText() const
{
    return m_limit->text();
}

void HexDiffView::applyFilter()
{
    auto* zones = static_cast<RegionModel*>(m_list->model());
    // Remembered before the change, to tell below whether the typing led to another zone.
    const qsizetype first = zones->first();
    zones->setFirst(HexDiffText::firstListed(m_result.regions, jumpTo()));
    const QModelIndex top = zones->index(0, 0);
    // A reset leaves the list without a current row, so the first listed zone is made current
    // again. `top` is invalid when no zone is listed.
    if (top.isValid() && m_list->currentIndex() != top)
        m_list->setCurrentIndex(top);
    // The zone the typing jumped to is heard while the keyboard stays in the field.
    if (zones->first() != first && m_search->lineEdit()->hasFocus())
        FocusAnnouncement::item(m_list, top);
}

void HexDiffView::jump()
{
    applyFilter();
    // With no zone listed the keyboard stays in the field, where the address can be corrected.
    if (m_list->model()->rowCount() > 0)
        m_list->setFocus(Qt::OtherFocusReason);
}

bool HexDiffView::eventFilter(QObject* watched, QEvent* event)
{
    // Both the main Return key and the keypad's Enter count. Returning true ends the event here;
    // passed on, it would reach the default button and close the dialog.
    if (watched == m_search->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            jump();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void HexDiffView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The colour is asked for at each paint, so a repaint after a theme change is enough to update
    // the background.
    painter.fillRect(rect(), Theme::background());
}
