#include "DocumentLinesView.h"

#include "billing/DocumentLineRow.h"
#include "billing/DocumentLineRules.h"
#include "billing/DocumentLinesModel.h"
#include "kit/EuroField.h"
#include "kit/Fonts.h"
#include "kit/IconButton.h"
#include "kit/QuantityField.h"
#include "kit/Theme.h"
#include "model/BillingDocument.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

// Paints the rows through the view, which knows where the entry fields stand, and gives each row its height.
class DocumentLinesDelegate final : public QStyledItemDelegate {
public:
    explicit DocumentLinesDelegate(DocumentLinesView* view) : QStyledItemDelegate(view), m_view(view) { }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        m_view->paintRow(*painter, option.rect, index.row());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return {1, m_view->rowHeight(index.row())};
    }

private:
    DocumentLinesView* m_view;
};

namespace {

// Draws a text wrapped as the description field wraps it (at word boundaries, or anywhere in a word too long for the
// line), from the top of the rectangle, at most maxLines lines.
void drawWrapped(QPainter& painter, const QString& text, const QFont& font, const QRect& rect, int maxLines)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qreal y = rect.top();
    int lines = 0;
    for (const QString& paragraph : text.split(QChar(u'\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal height = 0;
        for (QTextLine line = layout.createLine(); line.isValid() && lines < maxLines; line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(rect.width());
            line.setPosition(QPointF(0, height));
            height += line.height();
            ++lines;
        }
        layout.endLayout();
        layout.draw(&painter, QPointF(rect.left(), y));
        y += paragraph.isEmpty() ? QFontMetricsF(font).lineSpacing() : height;
        if (lines >= maxLines)
            return;
    }
}

QRect within(const QWidget* child, const QWidget* ancestor)
{
    return QRect(child->mapTo(ancestor, QPoint(0, 0)), child->size());
}

} // namespace

DocumentLinesView::DocumentLinesView(std::shared_ptr<BillingDocument> document, QWidget* parent)
    : QListView(parent), m_document(std::move(document)), m_model(new DocumentLinesModel(this)),
      m_painted(QPixmapCache::cacheLimit())
{
    setObjectName(QStringLiteral("linesView"));
    setModel(m_model);
    setItemDelegate(new DocumentLinesDelegate(this));
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab stops on the list as a whole, on the line being edited: a screen reader hears the list and that line, the
    // arrows choose the line the entry fields edit, and Tab goes on into them. Clicked rows hand the keyboard to
    // their fields.
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setFixedHeight(0);
}

DocumentLineRow* DocumentLinesView::editor() const
{
    return m_editor && m_editable && m_editedRow >= 0 ? m_editor : nullptr;
}

int DocumentLinesView::editedRow() const
{
    return m_editable && m_editor ? m_editedRow : -1;
}

void DocumentLinesView::createEditor()
{
    m_editor = new DocumentLineRow(m_document, viewport());
    m_editor->hide();
    connect(m_editor, &DocumentLineRow::neededHeightChanged, this, [this] {
        fitHeight();
        placeEditor();
    });
    // The fields come in the keyboard's order right after the list, whichever line they edit.
    QWidget* previous = this;
    for (QWidget* field : m_editor->keyboardFields(false)) {
        QWidget::setTabOrder(previous, field);
        previous = field;
    }
}

void DocumentLinesView::refresh(bool editable, bool locked)
{
    const VatMode mode = m_document->vatMode();
    const bool stateChanged = editable != m_editable || locked != m_locked || mode != m_model->mode();
    m_editable = editable;
    m_locked = locked;
    m_model->sync(m_document->lines(), editable, mode);
    if (editable && !m_editor)
        createEditor();

    const int count = m_model->rowCount();
    int row = m_model->rowOf(m_edited);
    if (!editable || count == 0) {
        m_editorLine.reset();
        if (m_editor && m_editor->isAncestorOf(QApplication::focusWidget()))
            QApplication::focusWidget()->clearFocus();
    } else if (row < 0) {
        // No line edited yet, or its line is gone: the fields go to the line now in its place.
        editRow(std::clamp(m_editedRow, 0, count - 1));
        row = m_editedRow;
    } else {
        m_editedRow = row;
        const DocumentLinesModel::Row& shown = m_model->row(row);
        if (stateChanged || !m_editorLine || !(*m_editorLine == shown.line)) {
            m_editor->refresh(shown.line, shown.cells.total, locked, mode);
            m_editorLine = shown.line;
        }
    }
    if (stateChanged)
        viewport()->update();
    fitHeight();
    placeEditor();
}

void DocumentLinesView::editRow(int row, std::optional<Cell> focus)
{
    if (!m_editor || !m_editable || row < 0 || row >= m_model->rowCount())
        return;
    const DocumentLinesModel::Row& shown = m_model->row(row);
    if (shown.line.id != m_edited || row != m_editedRow) {
        // Leaving a line ends the typing in a number: the field shows its value again before it edits another. The
        // other fields take the new line's values with the keyboard in them, which then goes on without a gap, heard
        // once where it lands.
        QWidget* focused = QApplication::focusWidget();
        if (focused && m_editor->isAncestorOf(focused) && qobject_cast<QLineEdit*>(focused))
            focused->clearFocus();
        const int previous = m_editedRow;
        m_edited = shown.line.id;
        m_editedRow = row;
        m_editor->edit(shown.line, shown.cells.total, m_locked, m_model->mode());
        m_editorLine = shown.line;
        if (previous >= 0 && previous < m_model->rowCount())
            viewport()->update(visualRect(m_model->index(previous)));
        fitHeight();
        placeEditor();
    }
    if (focus)
        focusField(field(*focus));
}

QWidget* DocumentLinesView::field(Cell cell) const
{
    switch (cell) {
    case Cell::quantity:
        return m_editor->quantity()->lineEdit();
    case Cell::unitPrice:
        return m_editor->unitPrice()->lineEdit();
    case Cell::discount:
        return m_editor->discount()->lineEdit();
    case Cell::vat:
        return m_editor->vatRate();
    case Cell::description:
    case Cell::total:
    case Cell::remove:
        break;
    }
    return m_editor->description();
}

void DocumentLinesView::focusField(QWidget* field)
{
    if (!field)
        return;
    field->setFocus(Qt::OtherFocusReason);
    for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(above)) {
            scroll->ensureWidgetVisible(field);
            return;
        }
    }
}

int DocumentLinesView::rowHeight(int row) const
{
    // Until the list is shown its width is not the one it will have: the rows are measured then.
    if (!isVisible()) {
        m_measuredHidden = true;
        return 0;
    }
    const int width = viewport()->width();
    if (m_editable && m_editor && row == m_editedRow)
        return m_editor->heightFor(m_editor->description()->toPlainText(), width) + m_editor->noteHeight(width);
    const DocumentLinesModel::Row& shown = m_model->row(row);
    if (shown.heightWidth == width && shown.height >= 0)
        return shown.height;
    int height = 0;
    if (m_editable && m_editor) {
        height = m_editor->heightFor(shown.line.description, width);
    } else {
        const QFontMetrics metrics(Fonts::font(12));
        const int description
            = metrics
                  .boundingRect(QRect(0, 0, DocumentLineRow::columns(width, false).description, 1 << 20),
                      Qt::AlignLeft | Qt::TextWordWrap, shown.line.description)
                  .height();
        const int cells = std::max(metrics.height(), QFontMetrics(Fonts::monospaced(12, Fonts::semibold)).height());
        height = std::max(description, cells) + 2 * DocumentLineRow::verticalPadding;
    }
    shown.height = height;
    shown.heightWidth = width;
    return height;
}

int DocumentLinesView::shortestRowHeight() const
{
    if (m_editable && m_editor)
        return m_editor->heightFor(QString(), 1);
    const int cells = std::max(
        QFontMetrics(Fonts::font(12)).height(), QFontMetrics(Fonts::monospaced(12, Fonts::semibold)).height());
    return cells + 2 * DocumentLineRow::verticalPadding;
}

void DocumentLinesView::fitHeight()
{
    if (!isVisible()) {
        // The rows are measured once shown, at their width. Until then the list is as tall as its rows at their
        // shortest: a page that will scroll lays out with its scroll bar from the start, and the rows are not measured
        // at the wider width they had without it.
        const int floor = m_model->rowCount() * shortestRowHeight();
        if (height() < floor)
            setFixedHeight(floor);
        return;
    }
    QList<int> heights;
    heights.reserve(m_model->rowCount());
    int total = 0;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        heights.append(rowHeight(row));
        total += heights.last();
    }
    if (heights != m_heights || m_measuredHidden) {
        m_heights = heights;
        m_measuredHidden = false;
        doItemsLayout();
    }
    if (height() != total)
        setFixedHeight(total);
}

void DocumentLinesView::placeEditor()
{
    if (!m_editor)
        return;
    const int row = editedRow();
    if (row < 0 || row >= m_model->rowCount()) {
        m_editor->hide();
        return;
    }
    const QRect rect = visualRect(m_model->index(row));
    if (m_editor->geometry() != rect)
        m_editor->setGeometry(rect);
    m_editor->show();
}

void DocumentLinesView::updateEditorGeometries()
{
    QListView::updateEditorGeometries();
    placeEditor();
}

void DocumentLinesView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    fitHeight();
    placeEditor();
}

void DocumentLinesView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    // A line that wraps makes the list, and the page that holds it, taller. Marked static, each of them then repaints
    // only its new part, and the rows that move repaint themselves, rather than everything the page shows, once per
    // widget that grows.
    viewport()->setAttribute(Qt::WA_StaticContents);
    for (QWidget* grows = this; grows && !qobject_cast<QAbstractScrollArea*>(grows->parentWidget());
         grows = grows->parentWidget())
        grows->setAttribute(Qt::WA_StaticContents);
    fitHeight();
    placeEditor();
}

void DocumentLinesView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // The entry fields draw the line they edit and repaint what changes in them.
    if (topLeft == bottomRight && topLeft.row() == editedRow() && m_editor->isVisible())
        return;
    // The list view would lay out every row again and repaint all it shows; the heights are followed by fitHeight(),
    // which lays the rows out only when one of them changes, so a changed line repaints its row alone.
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void DocumentLinesView::wheelEvent(QWheelEvent* event)
{
    // The list never scrolls: the page around it does.
    event->ignore();
}

QRect DocumentLinesView::cellRect(int row, Cell cell) const
{
    const QRect rect = visualRect(m_model->index(row));
    if (m_editable && m_editor) {
        // The painted rows put their cells where the entry fields stand.
        if (QLayout* layout = m_editor->layout())
            layout->activate();
        const QWidget* widget = nullptr;
        switch (cell) {
        case Cell::description:
            widget = m_editor->description();
            break;
        case Cell::quantity:
            widget = m_editor->quantity();
            break;
        case Cell::unitPrice:
            widget = m_editor->unitPrice();
            break;
        case Cell::discount:
            widget = m_editor->discount();
            break;
        case Cell::vat:
            widget = m_editor->vatRate();
            break;
        case Cell::total:
            widget = m_editor->total();
            break;
        case Cell::remove:
            widget = m_editor->deleteButton();
            break;
        }
        QRect cellRect = within(widget, m_editor).translated(rect.topLeft());
        if (cell == Cell::description)
            cellRect.setBottom(rect.bottom() - DocumentLineRow::verticalPadding);
        return cellRect;
    }
    if (cell == Cell::remove)
        return QRect();
    const int top = rect.top() + DocumentLineRow::verticalPadding;
    const int height = rect.height() - 2 * DocumentLineRow::verticalPadding;
    const int left = rect.left() + DocumentLineRow::horizontalPadding;
    const DocumentLineRow::Columns columns = DocumentLineRow::columns(rect.width(), false);
    const QList<int> widths{
        columns.description, columns.quantity, columns.unit, columns.discount, columns.vat, columns.total};
    int x = left;
    for (int index = 0; index < int(cell); ++index)
        x += widths[index] + columns.spacing;
    return QRect(x, top, widths[int(cell)], height);
}

void DocumentLinesView::paintRow(QPainter& painter, const QRect& rect, int row) const
{
    // The entry fields draw the line they edit.
    if (row == editedRow() && m_editor->isVisible())
        return;
    painter.setPen(QPen(Theme::withOpacity(Theme::textMuted(), 0.4), 1));
    painter.drawLine(QPointF(rect.left(), rect.bottom() + 0.5), QPointF(rect.right() + 1, rect.bottom() + 0.5));
    // A row is painted once into a pixmap and drawn from it again: when a line grows, every row below it moves and is
    // painted again at its new place, which would otherwise cost more than a frame.
    const DocumentLinesModel::Row& shown = m_model->row(row);
    static quint64 lastKey = 0;
    if (shown.paintKey == 0)
        shown.paintKey = ++lastKey;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QString key = QStringLiteral("%1:%2x%3:%4%5%6:%7:%8:%9")
                            .arg(shown.paintKey)
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(int(m_editable && m_editor))
                            .arg(int(m_locked))
                            .arg(int(m_model->mode()))
                            .arg(ratio)
                            .arg(Theme::textMuted().rgba())
                            .arg(Theme::accent().rgba());
    QPixmap painted;
    if (const QPixmap* kept = m_painted.object(key)) {
        painted = *kept;
    } else {
        painted = QPixmap(rect.size() * ratio);
        painted.setDevicePixelRatio(ratio);
        painted.fill(Qt::transparent);
        QPainter into(&painted);
        into.translate(-rect.topLeft());
        if (m_editable && m_editor)
            paintFields(into, rect, row);
        else
            paintTexts(into, rect, row);
        into.end();
        // The cost is in kilobytes, as the pixmap cache's limit the bound is taken from.
        m_painted.insert(key, new QPixmap(painted),
            std::max<qsizetype>(1, qsizetype(painted.width()) * painted.height() * painted.depth() / 8 / 1024));
    }
    painter.drawPixmap(rect.topLeft(), painted);
}

void DocumentLinesView::paintTexts(QPainter& painter, const QRect& rect, int row) const
{
    const DocumentLinesModel::Row& shown = m_model->row(row);
    painter.setPen(Qt::white);
    painter.setFont(Fonts::font(12));
    painter.drawText(
        cellRect(row, Cell::description), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown.line.description);
    const Qt::Alignment trailing = Qt::AlignRight | Qt::AlignTop;
    painter.drawText(cellRect(row, Cell::quantity), trailing, shown.cells.quantity);
    painter.drawText(cellRect(row, Cell::unitPrice), trailing, shown.cells.unitPrice);
    painter.drawText(cellRect(row, Cell::discount), trailing, shown.cells.discount);
    painter.drawText(cellRect(row, Cell::vat), trailing, shown.cells.vat);
    painter.setFont(Fonts::monospaced(12, Fonts::semibold));
    painter.drawText(cellRect(row, Cell::total), trailing, shown.cells.total);
    Q_UNUSED(rect);
}

void DocumentLinesView::paintFields(QPainter& painter, const QRect& rect, int row) const
{
    const DocumentLinesModel::Row& shown = m_model->row(row);
    const QPalette::ColorGroup group = m_locked ? QPalette::Disabled : QPalette::Active;

    const QPlainTextEdit* description = m_editor->description();
    const bool empty = shown.line.description.isEmpty();
    painter.setPen(description->palette().color(QPalette::Active, empty ? QPalette::PlaceholderText : QPalette::Text));
    drawWrapped(painter, empty ? description->placeholderText() : shown.line.description, description->font(),
        cellRect(row, Cell::description), DocumentLineRow::descriptionLines);

    const auto drawField = [&](const QLineEdit* edit, const QRect& box, const QString& text) {
        painter.setFont(edit->font());
        painter.setPen(edit->palette().color(group, text.isEmpty() ? QPalette::PlaceholderText : QPalette::Text));
        painter.drawText(box, Qt::AlignCenter, text.isEmpty() ? edit->placeholderText() : text);
    };
    const QPoint origin = rect.topLeft();
    const QLineEdit* quantity = m_editor->quantity()->lineEdit();
    drawField(quantity, within(quantity, m_editor).translated(origin), shown.cells.quantity);
    const QLineEdit* unit = m_editor->unitPrice()->lineEdit();
    drawField(unit, within(unit, m_editor).translated(origin), shown.cells.unitPrice);
    if (const QLabel* euro = m_editor->euroSign()) {
        painter.setFont(euro->font());
        painter.setPen(Theme::textMuted());
        painter.drawText(within(euro, m_editor).translated(origin), int(euro->alignment()), euro->text());
    }
    const QLineEdit* discount = m_editor->discount()->lineEdit();
    drawField(discount, within(discount, m_editor).translated(origin), shown.cells.discount);

    // The picker is drawn by the style the real one is drawn by, in the state the line's picker would have.
    QComboBox* picker = m_editor->vatRate();
    QStyleOptionComboBox option;
    option.initFrom(picker);
    option.rect = cellRect(row, Cell::vat);
    option.currentText = shown.cells.vat;
    option.editable = false;
    option.frame = picker->hasFrame();
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_On);
    option.state.setFlag(QStyle::State_Enabled, picker->isEnabled());
    picker->style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, picker);
    picker->style()->drawControl(QStyle::CE_ComboBoxLabel, &option, &painter, picker);

    const QLabel* total = m_editor->total();
    painter.setFont(total->font());
    painter.setPen(Qt::white);
    painter.drawText(cellRect(row, Cell::total), int(total->alignment()), shown.cells.total);

    IconButton::paint(painter, QRectF(cellRect(row, Cell::remove)), m_editor->deleteButton()->systemImage(),
        m_editor->deleteButton()->glyphColor(), !m_locked);
}

void DocumentLinesView::mousePressEvent(QMouseEvent* event)
{
    if (!m_editable || !m_editor || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return;
    const int row = index.row();
    if (cellRect(row, Cell::remove).contains(position)) {
        if (!m_locked)
            DocumentLineRules::removeLine(*m_document, m_model->row(row).line.id);
        return;
    }
    Cell clicked = Cell::description;
    for (const Cell cell : {Cell::quantity, Cell::unitPrice, Cell::discount, Cell::vat}) {
        if (cellRect(row, cell).contains(position))
            clicked = cell;
    }
    editRow(row, clicked);
    if (clicked == Cell::vat && m_editor->vatRate()->isEnabled())
        m_editor->vatRate()->showPopup();
}

bool DocumentLinesView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_editable && m_editor) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && cellRect(index.row(), Cell::remove).contains(help->pos()))
            QToolTip::showText(help->globalPos(), m_editor->deleteButton()->toolTip(), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

void DocumentLinesView::focusInEvent(QFocusEvent* event)
{
    const int row = m_editable && m_editor ? std::max(m_editedRow, 0) : std::max(currentIndex().row(), 0);
    if (row < m_model->rowCount() && currentIndex().row() != row)
        selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::NoUpdate);
    QListView::focusInEvent(event);
    viewport()->update(visualRect(currentIndex()));
}

void DocumentLinesView::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    viewport()->update(visualRect(currentIndex()));
}

// The list is a stop of Tab as a whole, and its rows are painted rather than made of controls that would show the
// keyboard: with the keyboard on the list, the line it chooses is outlined as a drop area with the keyboard is.
void DocumentLinesView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::accent(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(visualRect(current)).adjusted(1, 1, -1, -1), 6, 6);
}

void DocumentLinesView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    if (hasFocus() && current.isValid())
        editRow(current.row());
}

bool DocumentLinesView::focusNextPrevChild(bool next)
{
    // Tab goes from the last field of a line to the first of the next one, and back.
    QWidget* focused = QApplication::focusWidget();
    const int row = editedRow();
    if (row >= 0 && focused && m_editor->isAncestorOf(focused)) {
        const QList<QWidget*> fields = m_editor->keyboardFields(true);
        if (next && !fields.isEmpty() && focused == fields.last() && row + 1 < m_model->rowCount()) {
            editRow(row + 1);
            focusField(m_editor->keyboardFields(true).value(0));
            return true;
        }
        if (!next && !fields.isEmpty() && focused == fields.first() && row > 0) {
            editRow(row - 1);
            focusField(m_editor->keyboardFields(true).value(m_editor->keyboardFields(true).size() - 1));
            return true;
        }
    }
    return QListView::focusNextPrevChild(next);
}
