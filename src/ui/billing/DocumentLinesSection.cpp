/*
 * Builds the titled table of a document's lines and the two buttons that add to it, and keeps them
 * in step with the document's state. Clicks write to the document alone: a new line through
 * setLines(), a job through DocumentLineRules. The screen follows in refresh(), which must run
 * after each change and once before first use, since the constructor only builds the widgets.
 * refresh() passes the state to the header and the view, then shows either the view or the text
 * for an empty table. Both ways of adding need a context and do nothing without one.
 */
#include "DocumentLinesSection.h"

#include "billing/DocumentLineRow.h"
#include "billing/DocumentLineRules.h"
#include "billing/DocumentLinesModel.h"
#include "billing/DocumentLinesView.h"
#include "kit/AccessibleNames.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/Icons.h"
#include "kit/KitLabel.h"
#include "kit/SectionTitle.h"
#include "kit/Theme.h"
#include "library/FileStore.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/Vehicle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Looked up at each addition rather than kept, so a new line or job starts from the settings
// current at that moment. Callers check that the context is not null before they dereference it.
std::shared_ptr<BillingSettings> currentSettings(ModelContext& context)
{
    return BillingSettings::current(context, FileStore::accountNumber(context));
}

// The table's box: the card colour in a rounded rectangle of radius 12, bordered inside.
class TableBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::border(), 1));
        painter.setBrush(Theme::card());
        // A pen one pixel wide is centred on the outline, so half a pixel of inset keeps it inside
        // and sharp: in a box 200 wide the edges run at 0.5 and 199.5, and the strokes cover 0 to
        // 1 and 199 to 200.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

// The columns' titles, each over its column as the rows below lay it out at the table's width.
class LinesHeader : public QWidget {
public:
    explicit LinesHeader(QWidget* parent) : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(DocumentLineRow::horizontalPadding, 8, DocumentLineRow::horizontalPadding, 8);
        m_description = title(QStringLiteral("DESCRIPTION"), Qt::AlignLeft);
        // It takes what the other columns leave, as the description under it does, and keeps the table wide enough
        // for a description of a few words.
        m_description->setSizePolicy(QSizePolicy::Ignored, m_description->sizePolicy().verticalPolicy());
        m_description->setMinimumWidth(
            std::max(DocumentLineRow::narrowestDescription, m_description->sizeHint().width()));
        row->addWidget(m_description, 1);
        m_quantity = title(QStringLiteral("QTÉ"), Qt::AlignRight);
        m_unit = title(QStringLiteral("PU HTVA"), Qt::AlignRight);
        m_discount = title(QStringLiteral("REMISE"), Qt::AlignRight);
        m_vat = title(QStringLiteral("TVA"), Qt::AlignRight);
        m_total = title(QStringLiteral("TOTAL HTVA"), Qt::AlignRight);
        for (QWidget* cell : {m_quantity, m_unit, m_discount, m_vat, m_total})
            row->addWidget(cell);
        // An empty cell over the delete buttons: without it the titles would stand further right
        // than the cells of an editable row.
        m_remove = new QWidget(this);
        row->addWidget(m_remove);
        // The cells must all exist by now, as fit() hands each of them to the shared layout
        // function.
        fit();
    }

    // Hiding the last cell changes the widths of the others, so the columns are computed again
    // here, without waiting for a resize.
    void setEditable(bool editable)
    {
        if (editable == m_editable)
            return;
        m_editable = editable;
        m_remove->setVisible(editable);
        fit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        fit();
    }

private:
    QLabel* title(const QString& text, Qt::Alignment alignment)
    {
        QLabel* label = KitLabel::make(text, Fonts::font(9, Fonts::heavy), Theme::textMuted(), this);
        label->setAlignment(alignment | Qt::AlignVCenter);
        return label;
    }

    // The cells go in the order DocumentLineRow::fit() expects, which matches widths to cells by
    // position. m_columns holds the widths last given, so that a call with the same widths changes
    // nothing.
    void fit()
    {
        DocumentLineRow::fit(this, m_columns, DocumentLineRow::columns(width(), m_editable),
            {m_quantity, m_unit, m_discount, m_vat, m_total, m_remove});
    }

    // Starts true to match m_remove, which is visible when built: a first setEditable(true) has
    // nothing to do, and a first setEditable(false) hides the cell.
    bool m_editable = true;
    DocumentLineRow::Columns m_columns;
    QLabel* m_description;
    QLabel* m_quantity;
    QLabel* m_unit;
    QLabel* m_discount;
    QLabel* m_vat;
    QLabel* m_total;
    QWidget* m_remove;
};

DocumentLinesSection::DocumentLinesSection(
    std::shared_ptr<BillingDocument> document, ModelContext* context, QWidget* parent)
    : QWidget(parent), m_document(std::move(document)), m_context(context)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new SectionTitle(QStringLiteral("Lignes"), QStringLiteral("list.bullet.rectangle"), this));
    titleRow->addStretch(1);
    m_jobButton = new QToolButton(this);
    m_jobButton->setObjectName(QStringLiteral("addJob"));
    m_jobButton->setText(QStringLiteral("Ajouter une intervention"));
    m_jobButton->setIcon(Icons::icon(QStringLiteral("bolt.fill"), Theme::accent(), 12));
    m_jobButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_jobButton->setAutoRaise(true);
    m_jobButton->setPopupMode(QToolButton::InstantPopup);
    // The button is made the menu's parent because setMenu() does not take ownership.
    m_jobMenu = new QMenu(m_jobButton);
    connect(m_jobMenu, &QMenu::aboutToShow, this, &DocumentLinesSection::fillJobMenu);
    m_jobButton->setMenu(m_jobMenu);
    titleRow->addWidget(m_jobButton);
    m_addLine = new QPushButton(QStringLiteral("Ajouter une ligne"), this);
    m_addLine->setObjectName(QStringLiteral("addLine"));
    GhostButtonStyle::apply(m_addLine, QStringLiteral("plus"));
    connect(m_addLine, &QPushButton::clicked, this, &DocumentLinesSection::addLine);
    titleRow->addWidget(m_addLine);
    column->addLayout(titleRow);

    auto* table = new TableBox(this);
    auto* tableColumn = new QVBoxLayout(table);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(0);
    m_header = new LinesHeader(table);
    tableColumn->addWidget(m_header);

    m_empty = KitLabel::make(QStringLiteral("Aucune ligne."), Fonts::font(13), Theme::textMuted(), table);
    m_empty->setObjectName(QStringLiteral("noLines"));
    m_empty->setAlignment(Qt::AlignCenter);
    // The padding is the label's own margin: the style sheet style resets contents margins at each polish.
    m_empty->setMargin(16);
    tableColumn->addWidget(m_empty);
    m_view = new DocumentLinesView(m_document, table);
    AccessibleNames::give(m_view, QStringLiteral("Lignes"));
    tableColumn->addWidget(m_view);
    column->addWidget(table);
}

// Appends to a copy of the lines and writes the whole list back. The row is then looked up in the
// view's model, so the keyboard moves only if the change has already reached it through refresh();
// otherwise rowOf() gives -1 and editRow() returns without doing anything.
void DocumentLinesSection::addLine()
{
    if (!m_context)
        return;
    QList<DocumentLine> lines = m_document->lines();
    const DocumentLine added = DocumentLineRules::emptyLine(*currentSettings(*m_context));
    lines.append(added);
    m_document->setLines(lines);
    // The keyboard follows the new line: a space typed next goes into it, not to the button again.
    m_view->editRow(m_view->linesModel()->rowOf(added.id), DocumentLinesView::Cell::description);
}

// The button is shown when at least one vehicle of the client has a job: with two vehicles, a
// single job on the second is enough. When shown is false or there is no client, the list stays
// empty and the button is hidden.
void DocumentLinesSection::refreshJobMenu(bool shown)
{
    const auto client = m_document->client();
    const QList<std::shared_ptr<Vehicle>> vehicles
        = shown && client ? client->vehicles() : QList<std::shared_ptr<Vehicle>>();
    m_jobButton->setVisible(
        std::any_of(vehicles.begin(), vehicles.end(), [](const auto& vehicle) { return !vehicle->jobs().isEmpty(); }));
}

void DocumentLinesSection::fillJobMenu()
{
    // Made as the menu opens: the dates of a client's many jobs are not formatted again at each keystroke.
    m_jobMenu->clear();
    const auto client = m_document->client();
    // A numbered document takes no more jobs, so its menu stays empty.
    if (!client || m_document->number())
        return;
    for (const DocumentLineRules::JobEntry& entry : DocumentLineRules::jobEntries(*client)) {
        // An entry stays in the menu until the next opening clears it. The weak pointer keeps it
        // from holding the job alive all that time.
        const std::weak_ptr<Job> weak = entry.job;
        connect(m_jobMenu->addAction(entry.label), &QAction::triggered, this, [this, weak] {
            const auto job = weak.lock();
            // Things may have changed since the menu was filled, so the job and the document's
            // number are checked again when the entry is chosen.
            if (!job || job->isDeleted() || !m_context || m_document->number())
                return;
            DocumentLineRules::addJob(*m_document, *job, *currentSettings(*m_context));
        });
    }
}

// editable decides what is shown, while locked only disables what is shown. A locked draft
// therefore keeps its buttons in place, greyed out.
void DocumentLinesSection::refresh(bool editable, bool locked)
{
    refreshJobMenu(editable);
    m_jobButton->setEnabled(!locked);
    m_addLine->setVisible(editable);
    m_addLine->setEnabled(!locked);
    m_header->setEditable(editable);

    // Read before the view is refreshed: when no line is left, that refresh takes the keyboard
    // away from the entry fields, and the question could no longer be answered afterwards.
    const QWidget* focused = QApplication::focusWidget();
    const bool hadKeyboard = focused && (focused == m_view || m_view->isAncestorOf(focused));
    m_view->refresh(editable, locked);
    // Without a line the list is no stop of Tab: "Aucune ligne." stands in its place, and the keyboard that was on
    // the last line removed goes on to add another.
    const bool listed = m_view->linesModel()->rowCount() > 0;
    m_empty->setVisible(!listed);
    // The rows are measured only while the view is visible. When a first line arrives, the view
    // was still hidden during its refresh, and showing it here makes it measure them.
    m_view->setVisible(listed);
    // The button's visibility and state were set above for this same refresh, so the keyboard
    // never goes to a button that is hidden or disabled, as on a numbered document.
    if (!listed && hadKeyboard && m_addLine->isVisible() && m_addLine->isEnabled())
        m_addLine->setFocus(Qt::OtherFocusReason);
}

DocumentLineRow* DocumentLinesSection::editor() const
{
    return m_view->editor();
}

int DocumentLinesSection::lineCount() const
{
    // Counts the rows of the last refresh, where lines sharing an id count once.
    return m_view->linesModel()->rowCount();
}

// The row must lie between 0 and lineCount() - 1, as it is not checked here. The texts come from
// the model and not from the entry fields, so a number half typed does not appear in them. There
// are six: the description at 0, the total at 5.
QStringList DocumentLinesSection::rowTexts(int row) const
{
    const DocumentLinesModel::Row& shown = m_view->linesModel()->row(row);
    return {shown.line.description, shown.cells.quantity, shown.cells.unitPrice, shown.cells.discount, shown.cells.vat,
        shown.cells.total};
}
