/*
 * Edits one line of a billing document, found by its id at each read and write rather than held by
 * pointer or position. Entries go from a field through write() to DocumentLineRules; changes to
 * the record come back through edit(), which turns the row to a line, or refresh(), which updates
 * the line already shown, and both end in apply(). The row also works out its own geometry:
 * columns() picks the widths for the space there is, fitDescription() sizes the text, and
 * neededHeightChanged tells the host to ask for neededHeight() again.
 */
#include "DocumentLineRow.h"

#include "billing/BillingOptions.h"
#include "billing/DocumentLineRules.h"
#include "kit/AccessibleNames.h"
#include "kit/EuroField.h"
#include "kit/FieldNote.h"
#include "kit/Fonts.h"
#include "kit/IconButton.h"
#include "kit/KitLabel.h"
#include "kit/QuantityField.h"
#include "kit/Theme.h"
#include "model/BillingDocument.h"
#include "platform/Money.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The table's widths, and the narrower ones it takes where those would leave the description less than roomy; where
// even those leave it less than a long word (beside the billing list on the smallest screen), the closest ones.
constexpr DocumentLineRow::Columns standard{0, 60, 100, 60, 70, 100, 26, 10};
constexpr DocumentLineRow::Columns narrow{0, 48, 86, 48, 62, 88, 26, 6};
constexpr DocumentLineRow::Columns closest{0, 48, 80, 48, 62, 80, 26, 3};
constexpr int roomy = 150;
constexpr int longWord = 130;
constexpr int noteSpacing = 2;

// Width taken by all but the description. Five gaps separate the six columns, and the delete
// button brings a sixth: the standard set takes 390 + 5 * 10 = 440, or 476 with the button.
int fixedWidth(const DocumentLineRow::Columns& columns, bool editable)
{
    int fixed = columns.quantity + columns.unit + columns.discount + columns.vat + columns.total + 5 * columns.spacing;
    if (editable)
        fixed += columns.remove + columns.spacing;
    return fixed;
}

void plain(QLineEdit* edit)
{
    edit->setFrame(false);
    edit->setStyleSheet(QStringLiteral("background: transparent;"));
    edit->setAlignment(Qt::AlignCenter);
}

} // namespace

// The row starts bound to no line, and write() drops changes until edit() gives it an id. The
// closures below read m_id when they run, so the same fields serve whichever line the row is
// turned to.
DocumentLineRow::DocumentLineRow(std::shared_ptr<BillingDocument> document, QWidget* parent)
    : QWidget(parent), m_document(std::move(document))
{
    setObjectName(QStringLiteral("lineEditor"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);

    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setPlaceholderText(QStringLiteral("Description"));
    m_description->setFont(Fonts::font(12));
    m_description->setFrameShape(QFrame::NoFrame);
    m_description->setStyleSheet(QStringLiteral("background: transparent;"));
    m_description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_description->setTabChangesFocus(true);
    // Without a margin the text wraps at the full column width, the one wrappedLines() measures
    // with.
    m_description->document()->setDocumentMargin(0);
    // The description takes what the other columns leave, however little: its own least width would push them
    // out from under their headers.
    m_description->setSizePolicy(QSizePolicy::Ignored, m_description->sizePolicy().verticalPolicy());
    // The signal also comes when apply() sets the text. The height must follow then too, but
    // m_updating keeps that text from being written back to the record.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        fitDescription();
        if (!m_updating)
            write([text = m_description->toPlainText()](DocumentLine& line) { line.description = text; });
    });
    auto* descriptionColumn = new QVBoxLayout;
    descriptionColumn->setSpacing(noteSpacing);
    descriptionColumn->addWidget(m_description);
    row->addLayout(descriptionColumn, 1);

    m_quantity = new QuantityField(QStringLiteral("1"),
        {[this] { return current().quantity; },
            [this](const double& quantity) {
                // A refused quantity is not written, so the record keeps its last accepted value.
                // The price and the discount work the same way.
                if (DocumentLineRules::acceptsQuantity(quantity))
                    write([quantity](DocumentLine& line) { line.quantity = quantity; });
            }},
        this);
    m_quantity->setObjectName(QStringLiteral("quantity"));
    m_quantity->setLimit(DocumentLineRules::maxQuantity);
    m_quantity->setSubject(QStringLiteral("Quantité"));
    plain(m_quantity->lineEdit());
    row->addWidget(m_quantity, 0, Qt::AlignTop);

    m_unit = new EuroField(QStringLiteral("0"),
        euros({[this] { return current().unitCents; },
            [this](const qint64& cents) {
                if (DocumentLineRules::acceptsUnitCents(cents))
                    write([cents](DocumentLine& line) { line.unitCents = cents; });
            }}),
        this);
    m_unit->setObjectName(QStringLiteral("unitPrice"));
    m_unit->setLimitCents(DocumentLineRules::maxUnitCents);
    plain(m_unit->lineEdit());
    m_euro = m_unit->findChild<QLabel*>();
    row->addWidget(m_unit, 0, Qt::AlignTop);

    m_discount = new QuantityField(QStringLiteral("0"),
        {[this] { return current().discountPercent; },
            [this](const double& percent) {
                if (DocumentLineRules::acceptsDiscount(percent))
                    write([percent](DocumentLine& line) { line.discountPercent = percent; });
            }},
        this);
    m_discount->setObjectName(QStringLiteral("discount"));
    m_discount->setLimit(DocumentLineRules::maxDiscountPercent);
    m_discount->setSubject(QStringLiteral("Remise"));
    plain(m_discount->lineEdit());
    row->addWidget(m_discount, 0, Qt::AlignTop);
    // The entry columns have no room for their notes: they stand under the description, the row's widest cell.
    for (DecimalField* field : notedFields()) {
        // The field still reaches its note through note(); only the place changes. As the note now
        // takes height from the row, its changes are passed on as a change of needed height.
        field->layout()->removeWidget(field->note());
        descriptionColumn->addWidget(field->note());
        connect(field, &DecimalField::noteChanged, this, &DocumentLineRow::neededHeightChanged);
    }
    // Takes up spare height, so that the notes stay right under the text when the row is taller
    // than both.
    descriptionColumn->addStretch();

    m_rate = new QComboBox(this);
    m_rate->setObjectName(QStringLiteral("vatRate"));
    for (double rate : BillingOptions::vatRates())
        m_rate->addItem(Money::rate(rate), rate);
    // activated comes only from a choice by the user, so the setCurrentIndex() in apply() never
    // writes a rate to the record.
    connect(m_rate, &QComboBox::activated, this, [this](int index) {
        const double rate = m_rate->itemData(index).toDouble();
        write([rate](DocumentLine& line) { line.vatRate = rate; });
    });
    row->addWidget(m_rate, 0, Qt::AlignTop);

    m_total = KitLabel::make(QString(), Fonts::monospaced(12, Fonts::semibold), Qt::white, this);
    m_total->setObjectName(QStringLiteral("total"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignTop);
    row->addWidget(m_total, 0, Qt::AlignTop);
    // Named after the table's column headers.
    AccessibleNames::give(m_description, QStringLiteral("Description"));
    AccessibleNames::give(m_quantity, QStringLiteral("Qté"));
    AccessibleNames::give(m_unit, QStringLiteral("PU HTVA"));
    AccessibleNames::give(m_discount, QStringLiteral("Remise"));
    AccessibleNames::give(m_rate, QStringLiteral("TVA"));

    m_delete = new IconButton(
        QStringLiteral("trash"), QStringLiteral("Supprimer la ligne"), IconButton::Role::destructive, this);
    m_delete->setObjectName(QStringLiteral("deleteLine"));
    connect(m_delete, &QAbstractButton::clicked, this, [this] { DocumentLineRules::removeLine(*m_document, m_id); });
    row->addWidget(m_delete, 0, Qt::AlignTop);
    fitColumns();
    fitDescription();
}

// Gives a default line when the id is not in the document, for instance once the line has been
// removed, so the fields' getters still have a value to return.
DocumentLine DocumentLineRow::current() const
{
    const QList<DocumentLine>& lines = m_document->lines();
    const auto found
        = std::find_if(lines.begin(), lines.end(), [this](const DocumentLine& line) { return line.id == m_id; });
    return found == lines.end() ? DocumentLine{} : *found;
}

void DocumentLineRow::write(const std::function<void(DocumentLine&)>& change)
{
    if (!m_id.isNull())
        DocumentLineRules::updateLine(*m_document, m_id, change);
}

// Inside the padding, an editable row needs 476 + 150 = 626 for the standard widths and 394 + 130
// = 524 for the narrow ones. At 600 the standard set would leave the description 124, so the
// narrow one is taken and leaves 206; at 500 the closest set leaves 138.
DocumentLineRow::Columns DocumentLineRow::columns(int rowWidth, bool editable)
{
    const int inside = rowWidth - 2 * horizontalPadding;
    Columns chosen = inside - fixedWidth(standard, editable) >= roomy ? standard
        : inside - fixedWidth(narrow, editable) >= longWord           ? narrow
                                                                      : closest;
    // At least 1, so that text is never measured against a zero or negative width.
    chosen.description = std::max(1, inside - fixedWidth(chosen, editable));
    if (!editable)
        chosen.remove = 0;
    return chosen;
}

void DocumentLineRow::fit(QWidget* row, Columns& shown, const Columns& columns, const QList<QWidget*>& cells)
{
    // Spacing alone tells the three sets apart (10, 6, 3), and remove tells an editable table from
    // a read-only one. The description is not compared, as it stretches by itself;
    // shown.description may therefore date from an earlier width.
    if (columns.spacing == shown.spacing && columns.quantity == shown.quantity && columns.remove == shown.remove)
        return;
    shown = columns;
    static_cast<QHBoxLayout*>(row->layout())->setSpacing(columns.spacing);
    // The cells must come in this order, six at most. A width of 0, the delete column of a
    // read-only table, leaves its cell as it is.
    const int widths[] = {columns.quantity, columns.unit, columns.discount, columns.vat, columns.total, columns.remove};
    for (int index = 0; index < cells.size(); ++index) {
        if (widths[index] > 0)
            cells.at(index)->setFixedWidth(widths[index]);
    }
    // At once: the cells stand under their titles from the first look, not only after the next pass of events.
    row->layout()->activate();
}

void DocumentLineRow::fitColumns()
{
    fit(this, m_columns, columns(width(), true), {m_quantity, m_unit, m_discount, m_rate, m_total, m_delete});
}

// Counts the lines the text takes at this width, breaking inside a word that is too long. An empty
// paragraph counts as one line, so an empty text gives 1 and "a", a blank line, "b" gives 3.
int DocumentLineRow::wrappedLines(const QString& text, const QFont& font, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int lines = 0;
    for (const QString& paragraph : text.split(QChar(u'\n'))) {
        if (paragraph.isEmpty()) {
            ++lines;
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width must be set before the next createLine(): it decides how much text this
            // line takes and where the next begins.
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
    }
    return lines;
}

// Works from a text and a width alone, without touching the editor, and leaves out the notes. The
// line clamp and the + 4 repeat those of fitDescription(); the two must change together, or the
// row no longer matches its text.
int DocumentLineRow::heightFor(const QString& description, int rowWidth) const
{
    const QFont& font = m_description->font();
    const int lines
        = std::clamp(wrappedLines(description, font, columns(rowWidth, true).description), 1, descriptionLines);
    int cells = lines * QFontMetrics(font).lineSpacing() + 4;
    for (const QWidget* cell : {static_cast<const QWidget*>(m_quantity), static_cast<const QWidget*>(m_unit),
             static_cast<const QWidget*>(m_discount), static_cast<const QWidget*>(m_rate),
             static_cast<const QWidget*>(m_total), static_cast<const QWidget*>(m_delete)})
        cells = std::max(cells, cell->sizeHint().height());
    return cells + 2 * verticalPadding;
}

int DocumentLineRow::neededHeight() const
{
    return heightFor(m_description->toPlainText(), width()) + noteHeight(width());
}

int DocumentLineRow::noteHeight(int rowWidth) const
{
    int height = 0;
    for (const DecimalField* field : notedFields()) {
        const QWidget* note = field->note();
        // isHidden() rather than isVisible(): a note that is due to show counts even while the row
        // itself is not on screen yet.
        if (!note->isHidden())
            height += noteSpacing + note->heightForWidth(columns(rowWidth, true).description);
    }
    return height;
}

QList<DecimalField*> DocumentLineRow::notedFields() const
{
    return {m_quantity, m_unit, m_discount};
}

void DocumentLineRow::fitDescription()
{
    // From one to four lines of text, then it scrolls.
    const int lines = std::clamp(
        wrappedLines(m_description->toPlainText(), m_description->font(), columns(width(), true).description), 1,
        descriptionLines);
    const int height = lines * QFontMetrics(m_description->font()).lineSpacing() + 4;
    m_description->setVerticalScrollBarPolicy(
        lines >= descriptionLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Stops here when nothing changed. A host that resizes the row on this signal comes back
    // through resizeEvent(), and this return ends the round trip.
    if (height == m_descriptionHeight)
        return;
    m_descriptionHeight = height;
    m_description->setFixedHeight(height);
    emit neededHeightChanged();
}

void DocumentLineRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitColumns();
    fitDescription();
}

// The fields in the order they stand in the row. With available, disabled or hidden ones are
// skipped; isVisibleTo() judges them within the row, whether or not the row is shown. A locked
// description stays in, being read-only rather than disabled.
QList<QWidget*> DocumentLineRow::keyboardFields(bool available) const
{
    QList<QWidget*> fields;
    for (QWidget* field : {static_cast<QWidget*>(m_description), static_cast<QWidget*>(m_quantity->lineEdit()),
             static_cast<QWidget*>(m_unit->lineEdit()), static_cast<QWidget*>(m_discount->lineEdit()),
             static_cast<QWidget*>(m_rate), static_cast<QWidget*>(m_delete)}) {
        if (!available || (field->isEnabled() && field->isVisibleTo(this)))
            fields.append(field);
    }
    return fields;
}

void DocumentLineRow::edit(const DocumentLine& line, const QString& total, bool locked, VatMode mode)
{
    // The fields leave the old line before m_id changes, because their setters write to whichever
    // line m_id names at that moment.
    if (line.id != m_id) {
        for (DecimalField* field : notedFields())
            field->leaveRecord();
    }
    m_id = line.id;
    apply(line, total, locked, mode, true);
}

// For the line the row already holds: m_id is not changed, so another line passed here would be
// shown while entries still went to the old one.
void DocumentLineRow::refresh(const DocumentLine& line, const QString& total, bool locked, VatMode mode)
{
    apply(line, total, locked, mode, false);
}

void DocumentLineRow::apply(const DocumentLine& line, const QString& total, bool locked, VatMode mode, bool all)
{
    // Setting the text resets the cursor and the undo history, so it is done only when the text
    // differs, and on a refresh not while the user is typing in it.
    if ((all || !m_description->hasFocus()) && m_description->toPlainText() != line.description) {
        m_updating = true;
        m_description->setPlainText(line.description);
        m_updating = false;
    }
    if (m_description->isReadOnly() != locked)
        m_description->setReadOnly(locked);
    // A field whose value is the one it shows is left alone: writing its text again repaints it.
    const bool changed = all || !m_shown;
    if (changed || m_shown->quantity != line.quantity)
        m_quantity->boundValueChanged();
    if (changed || m_shown->unitCents != line.unitCents)
        m_unit->boundValueChanged();
    if (changed || m_shown->discountPercent != line.discountPercent)
        m_discount->boundValueChanged();
    m_shown = line;
    for (QWidget* field : {static_cast<QWidget*>(m_quantity), static_cast<QWidget*>(m_unit),
             static_cast<QWidget*>(m_discount), static_cast<QWidget*>(m_delete)})
        field->setEnabled(!locked);
    // A rate that is not among the options leaves the box without a selection; the record keeps
    // its value.
    m_rate->setCurrentIndex(BillingOptions::vatRateIndex(line.vatRate).value_or(-1));
    // Outside the standard mode the rate is kept but does not apply.
    m_rate->setEnabled(mode == VatMode::standard && !locked);
    m_total->setText(total);
}

void DocumentLineRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(Theme::withOpacity(Theme::textMuted(), 0.4), 1));
    // Half a pixel above the bottom edge, the one-pixel separator falls within the row instead of
    // being cut by its border.
    painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}
