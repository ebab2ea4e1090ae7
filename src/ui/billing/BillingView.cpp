/*
 * Shows the billing documents as a list with search, filter and unpaid totals, beside the editor
 * of the chosen one. m_selection says which document is open: select() is the one place that
 * changes it, then rebuilds the detail pane and brings the list's highlighted row in line. Search
 * and filter pass through their widgets, whose signals drive BillingList, and the model's row
 * changes then update the highlight and the empty message. A document requested through the
 * navigator waits for the first showing. Two event filters adapt the title buttons and the row
 * height to the column's width.
 */
#include "BillingView.h"

#include "billing/BillingList.h"
#include "billing/BillingService.h"
#include "billing/BillingSettingsDialog.h"
#include "billing/DocumentRow.h"
#include "billing/DocumentStatusBadge.h"
#include "environment/Navigator.h"
#include "kit/AccessibleNames.h"
#include "kit/EmptyStateView.h"
#include "kit/Fonts.h"
#include "kit/IconButton.h"
#include "kit/Icons.h"
#include "kit/KitLabel.h"
#include "kit/ListColumn.h"
#include "kit/RecordListView.h"
#include "kit/SearchField.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"
#include "library/FileStore.h"
#include "model/BillingDocument.h"
#include "model/BillingSettings.h"
#include "model/ModelContext.h"
#include "platform/Money.h"
#include "queries/RecordListModel.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by the bell icon and the button's text, so that both have the same slightly transparent
// shade.
QColor overdueColour()
{
    return Theme::withOpacity(DocumentStatusBadge::colour(DocumentBadge::Colour::overdue), 0.9);
}

// The title's row holds the buttons after the title while both fit in it; on a narrower column the buttons take a
// row of their own under it, and the title keeps its whole word.
class TitleButtons final : public QObject {
public:
    // The column is the parent, so the filter lives as long as the widget it watches and the
    // caller need not keep it. The buttons start beside the title; the first resize decides
    // whether they stay there.
    TitleButtons(const ListColumn& parts, QWidget* buttons) : QObject(parts.column), m_parts(parts), m_buttons(buttons)
    {
        m_parts.title->addWidget(m_buttons);
        m_parts.column->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_parts.column && event->type() == QEvent::Resize)
            place();
        // The resize is only observed: the event is passed on, and the column still handles it.
        return QObject::eventFilter(watched, event);
    }

private:
    // Compares wished widths, not present ones, so the answer does not depend on where the buttons
    // are now and cannot flip back and forth. A column 280 wide with margins of 16 leaves 248: a
    // title of 150, a spacing of 8 and buttons of 90 just fit, and one pixel less sends the
    // buttons below. The title must remain the first item of its row.
    void place()
    {
        const QWidget* title = m_parts.title->itemAt(0)->widget();
        const QMargins margins = m_parts.stack->contentsMargins();
        const int room = m_parts.column->contentsRect().width() - margins.left() - margins.right();
        const bool fits = title->sizeHint().width() + m_parts.title->spacing() + m_buttons->sizeHint().width() <= room;
        const bool besides = m_parts.title->indexOf(m_buttons) >= 0;
        // Resizes come in long runs while the user drags; the layouts are touched only when the
        // buttons really change place.
        if (fits == besides)
            return;
        if (fits) {
            m_parts.stack->removeWidget(m_buttons);
            m_parts.title->addWidget(m_buttons);
        } else {
            m_parts.title->removeWidget(m_buttons);
            // Index 1 is the place right after the first item of the stack, ahead of the summary,
            // the search and the filter.
            m_parts.stack->insertWidget(1, m_buttons, 0, Qt::AlignLeft);
        }
    }

    ListColumn m_parts;
    QWidget* m_buttons;
};

// The rows are as tall as their layout at the list's width: narrow, the total and the status go under the buyer.
class RowsFollowWidth final : public QObject {
public:
    // The viewport is watched rather than the list, because its width is the one the rows really
    // get, without a scroll bar's share.
    explicit RowsFollowWidth(RecordListView* list) : QObject(list), m_list(list), m_rows(list->viewport())
    {
        m_rows->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The height is asked for the width that is painted, without the margin on either side: a
        // viewport of 300 asks for 288. The 4 added here matches the one in the constructor's
        // first row height; the two must change together.
        if (watched == m_rows && event->type() == QEvent::Resize)
            m_list->setRowHeight(DocumentRow::rowHeight(m_rows->width() - 2 * rowMargin) + 4);
        return QObject::eventFilter(watched, event);
    }

    // The room left on each side of a painted row.
    static constexpr int rowMargin = 6;

private:
    RecordListView* m_list;
    QWidget* m_rows;
};

} // namespace

BillingView::BillingView(const AppServices& environment, const ScreenWiring& wiring, ModelContext* context,
    Navigator* navigator, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_wiring(wiring), m_context(context), m_navigator(navigator)
{
    setObjectName(QStringLiteral("billingView"));
    // Only this view's copy of the services is completed, not the caller's. It has to happen
    // before the list is built, since the list, the painting and the settings dialog all use the
    // clock unchecked.
    if (!m_environment.clock)
        m_environment.clock = &m_systemClock;
    m_list = std::make_unique<BillingList>(*m_context, *m_environment.clock);

    const ListColumn parts = ListColumn::make(
        this, QStringLiteral("Facturation"), listWidth, QStringLiteral("billingListPane"), QString());
    QWidget* pane = parts.column;
    QVBoxLayout* stack = parts.stack;
    new TitleButtons(parts, makeHeaderButtons(pane));
    stack->addWidget(makeSummary(pane));

    m_search = new SearchField(QStringLiteral("N°, client, véhicule…"), pane);
    m_search->setObjectName(QStringLiteral("billingSearch"));
    stack->addWidget(m_search);

    m_filter = new QComboBox(pane);
    m_filter->setObjectName(QStringLiteral("billingFilter"));
    AccessibleNames::give(m_filter, QStringLiteral("Filtre"));
    // The items follow the order of allCases(), and the index is the only link between the two:
    // setFilter() and the combo box's handler both count on it.
    for (BillingFilter filter : BillingFilter::allCases())
        m_filter->addItem(filter.label());
    stack->addWidget(m_filter);

    // The pointer is captured and the time asked at each painting, so a document's state is judged
    // at the present moment and not at the one when the view was built.
    const Clock* clock = m_environment.clock;
    // The cast is unchecked: it holds only while the list's model contains nothing but billing
    // documents. The side margins taken off here are those RowsFollowWidth counts with, so the row
    // is painted at the width its height was worked out for.
    m_listView = new RecordListView(
        &m_list->model(), DocumentRow::rowHeight() + 4,
        [clock](QPainter& painter, const QRect& rect, const Record& record, bool) {
            DocumentRow::paint(painter,
                QRectF(rect).adjusted(RowsFollowWidth::rowMargin, 0, -RowsFollowWidth::rowMargin, 0),
                DocumentRowContent::of(static_cast<const BillingDocument&>(record), clock->now()));
        },
        pane);
    m_listView->setObjectName(QStringLiteral("billingList"));
    new RowsFollowWidth(m_listView);
    // The spoken text comes from the same row content as the painted one, so what is read aloud
    // matches what is seen.
    m_list->model().setRowText<BillingDocument>(
        [clock](const BillingDocument& document) { return DocumentRowContent::of(document, clock->now()).spoken(); });
    m_empty = parts.addList(m_listView, QStringLiteral("billingListEmpty"), 16);
    m_detailLayout = parts.addDetail(this);

    connect(m_search, &SearchField::textChanged, this, [this](const QString& text) {
        m_list->setSearch(text);
        refreshEmpty();
    });
    // An index of -1 means that the combo box has no current item; the list then keeps the filter
    // it had.
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < BillingFilter::allCases().size())
            m_list->setFilter(BillingFilter::allCases().at(index));
        refreshEmpty();
    });
    connect(m_listView, &RecordListView::selectedRecordChanged, this, [this] {
        // Only a row the user picks changes the selection; a row that the filter or the search hides does not.
        if (const auto picked = m_listView->selectedRecord())
            select(std::static_pointer_cast<BillingDocument>(picked));
    });
    RecordListModel* model = &m_list->model();
    // A search can hide the row of the open document without closing it. When the rows change
    // again, for example because the search is emptied, the highlight is put back on that
    // document. This goes straight to the list and not through select(), as m_selection itself has
    // not changed.
    auto rowsChanged = [this] {
        if (m_selection && m_listView->selectedRecord() != m_selection)
            m_listView->selectRecord(m_selection.get());
        refreshEmpty();
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(model, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, rowsChanged);
    connect(m_context, &ModelContext::contentChanged, this, [this](RecordType type) {
        if (type == RecordType::billingDocument)
            refreshSummary();
    });
    // The open document must not stay in the editor once its record is removed, so the pane goes
    // back to the placeholder.
    connect(m_context, &ModelContext::recordRemoved, this, [this](Record* record) {
        if (m_selection && record == m_selection.get())
            select(nullptr);
    });
    // Before the first showing the request is left in the navigator, where showEvent() picks it
    // up.
    connect(m_navigator, &Navigator::documentChanged, this, [this] {
        if (m_shown)
            takeRequest();
    });
    // The accent colour of the unpaid total is applied by refreshSummary(), so a change of it runs
    // that again.
    connect(&Theme::source(), &ThemeSource::accentChanged, this, &BillingView::refreshSummary);

    refreshSummary();
    refreshEmpty();
    refreshDetail();
}

BillingView::~BillingView()
{
    // The dialog is a child and would otherwise be deleted by the QWidget destructor, after this
    // view's members are gone. It holds a copy of the services whose clock may point to
    // m_systemClock, so it has to go first.
    delete m_settings;
}

QWidget* BillingView::makeHeaderButtons(QWidget* pane)
{
    // The buttons keep their own row: the title row of the column spaces its items wider.
    auto* buttons = new QWidget(pane);
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);

    auto* add = new QToolButton(buttons);
    add->setObjectName(QStringLiteral("newDocument"));
    add->setToolTip(QStringLiteral("Nouveau devis ou nouvelle facture"));
    add->setAccessibleName(add->toolTip());
    add->setAutoRaise(true);
    // A plain click opens the menu at once; the style sheet below also removes the arrow that
    // would announce it.
    add->setPopupMode(QToolButton::InstantPopup);
    add->setIcon(Icons::icon(u"plus", Qt::white, 18));
    add->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                      " QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* menu = new QMenu(add);
    connect(menu->addAction(QStringLiteral("Nouveau devis")), &QAction::triggered, this,
        [this] { newDocument(DocumentKind::quote); });
    connect(menu->addAction(QStringLiteral("Nouvelle facture")), &QAction::triggered, this,
        [this] { newDocument(DocumentKind::invoice); });
    add->setMenu(menu);
    line->addWidget(add);

    // The button exists only when the wiring provides the export. The action is copied into the
    // closure, so it does not depend on this local variable.
    if (const auto exportAction = m_wiring.actions.accountantExport) {
        auto* exportButton = new IconButton(
            QStringLiteral("tray.and.arrow.down"), QStringLiteral("Export pour le comptable"), std::nullopt, buttons);
        exportButton->setObjectName(QStringLiteral("accountantExport"));
        connect(exportButton, &QAbstractButton::clicked, this, [this, exportAction] { exportAction(this); });
        line->addWidget(exportButton);
    }
    auto* settings
        = new IconButton(QStringLiteral("gearshape"), QStringLiteral("Réglages de facturation"), std::nullopt, buttons);
    settings->setObjectName(QStringLiteral("billingSettingsButton"));
    connect(settings, &QAbstractButton::clicked, this, &BillingView::showSettings);
    line->addWidget(settings);
    return buttons;
}

QWidget* BillingView::makeSummary(QWidget* pane)
{
    // The texts are filled in by refreshSummary(), which the constructor calls once the rest is
    // built and which hides the whole line when nothing is owed.
    m_summary = new QWidget(pane);
    m_summary->setObjectName(QStringLiteral("billingSummary"));
    auto* line = new QHBoxLayout(m_summary);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* unpaid = new QHBoxLayout;
    unpaid->setSpacing(4);
    unpaid->addWidget(new SymbolView(
        QStringLiteral("hourglass"), [] { return Theme::accent(); }, 11, m_summary));
    m_unpaid = KitLabel::make(QString(), Fonts::font(11, QFont::Bold), Theme::accent(), m_summary);
    m_unpaid->setObjectName(QStringLiteral("unpaidTotal"));
    m_unpaid->setWordWrap(true);
    unpaid->addWidget(m_unpaid);
    line->addLayout(unpaid);
    m_overdue = new QPushButton(m_summary);
    m_overdue->setObjectName(QStringLiteral("overdueButton"));
    m_overdue->setFlat(true);
    m_overdue->setCursor(Qt::PointingHandCursor);
    m_overdue->setFont(Fonts::font(11, QFont::Bold));
    m_overdue->setIcon(Icons::icon(u"bell.badge.fill", overdueColour(), 11));
    // The colour is written with its alpha: the plain name of a QColor leaves it out, and the text
    // would be more opaque than the icon.
    m_overdue->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent;"
                                            " padding: 0; text-align: left; }")
                                 .arg(overdueColour().name(QColor::HexArgb)));
    // Goes through setFilter(), so the combo box shows the filter that the click has put on the
    // list.
    connect(m_overdue, &QPushButton::clicked, this, [this] { setFilter(BillingFilter::Case::overdue); });
    line->addWidget(m_overdue);
    line->addStretch(1);
    return m_summary;
}

void BillingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The totals go over every document: worked out again only when the overdue ones may have changed with the day.
    if (today() != m_summaryDay)
        refreshSummary();
    // Only the first showing looks for a waiting request. From then on m_shown stays true and the
    // navigator's signal is answered directly, even while the view is hidden.
    if (!m_shown) {
        m_shown = true;
        takeRequest();
    }
}

void BillingView::setSelection(const std::shared_ptr<BillingDocument>& document)
{
    select(document);
}

BillingFilter BillingView::filter() const
{
    return m_list->filter();
}

// Moves the combo box and leaves the list to its handler, so the two cannot disagree. A filter
// that is not among allCases() has index -1, which empties the combo box and leaves the list as it
// is.
void BillingView::setFilter(BillingFilter filter)
{
    m_filter->setCurrentIndex(int(BillingFilter::allCases().indexOf(filter)));
}

QString BillingView::search() const
{
    return m_search->text();
}

void BillingView::setSearch(const QString& text)
{
    m_search->setText(text);
}

std::shared_ptr<BillingDocument> BillingView::newDocument(DocumentKind kind)
{
    auto draft = BillingService::newDraft(kind, nullptr, *m_context);
    // The draft opens in the editor even if the present filter or search keeps its row out of the
    // list.
    select(draft);
    return draft;
}

void BillingView::showSettings()
{
    // One settings sheet at a time: a second call brings the open one to the front. After closing,
    // the sheet deletes itself, so the next call builds a new one, which loads its counters
    // afresh.
    if (m_settings) {
        m_settings->raise();
        return;
    }
    auto settings = BillingSettings::current(*m_context, FileStore::accountNumber(*m_context));
    m_settings = new BillingSettingsDialog(settings, m_environment, this);
    m_settings->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, unlike exec(), so nothing after the dialog's closing can be done
    // here.
    m_settings->open();
}

// A deleted document is treated like none, so that the editor is never opened on one.
void BillingView::select(const std::shared_ptr<BillingDocument>& document)
{
    const auto chosen = document && !document->isDeleted() ? document : nullptr;
    // Choosing the same document again neither rebuilds its editor nor emits the signal. This also
    // ends the round trip with the list: selectRecord() below can bring its signal back here, and
    // the second call finds nothing to change.
    if (chosen != m_selection) {
        m_selection = chosen;
        refreshDetail();
        emit selectionChanged();
    }
    // Outside the condition on purpose: the highlight may be off although the selection is the
    // same.
    if (m_listView->selectedRecord() != m_selection)
        m_listView->selectRecord(m_selection.get());
}

void BillingView::takeRequest()
{
    const auto requested = m_navigator->document();
    if (!requested)
        return;
    // The search and the filter are cleared first, as either could keep the requested document's
    // row out of the list.
    setSearch(QString());
    setFilter(BillingFilter::Case::all);
    select(requested);
    // Taken once: the request is cleared so that it does not come back. Should this announce
    // another change, the check above finds no document and returns.
    m_navigator->setDocument(nullptr);
}

// Fills the pane with one of three things: the placeholder when nothing is selected, the wired
// editor, or a bare widget when there is no editor or it returns none. So replaceDetail() always
// gets a widget.
void BillingView::refreshDetail()
{
    QWidget* shown = nullptr;
    if (!m_selection) {
        shown = new EmptyStateView(QStringLiteral("Devis, factures, notes de crédit"),
            QStringLiteral("Rien n’est facturé automatiquement : créez un brouillon, vérifiez-le, puis validez-le "
                           "pour lui attribuer son numéro."),
            QStringLiteral("doc.text.fill"));
        shown->setObjectName(QStringLiteral("billingPlaceholder"));
    } else if (m_wiring.actions.documentEditor) {
        // The callbacks are handed to the editor and may be called after this view is gone; the
        // guarded pointer makes them do nothing then.
        QPointer<BillingView> self(this);
        shown = m_wiring.actions.documentEditor(
            m_selection,
            [self](const std::shared_ptr<BillingDocument>& other) {
                if (self)
                    self->select(other);
            },
            [self] {
                if (self)
                    self->select(nullptr);
            },
            this);
    }
    if (!shown) {
        shown = new QWidget;
        shown->setObjectName(QStringLiteral("documentEditorPlace"));
    }
    // The old editor may be the caller (its onOpen or onDeleted): it goes once its call has returned.
    ListColumn::replaceDetail(m_detailLayout, m_detail, shown);
    // Shown now rather than by the layout's queued call, its widgets ask for their layouts before the screen's
    // pending repaint instead of after it: the screen is painted once, laid out.
    if (isVisible())
        shown->show();
}

QDate BillingView::today() const
{
    // The day is that of the user's time zone: 23:30 UTC on the 1st is already the 2nd at two
    // hours ahead.
    return m_environment.clock->now().toLocalTime().date();
}

void BillingView::refreshSummary()
{
    // The day is noted before the early return, so that a view with nothing to collect does not
    // count again at each showing.
    m_summaryDay = today();
    const qint64 total = m_list->unpaidTotal();
    m_summary->setVisible(total > 0);
    if (total <= 0)
        return;
    m_unpaid->setText(Money::format(total) + QStringLiteral(" à encaisser"));
    KitLabel::setColor(m_unpaid, Theme::accent());
    const int overdue = m_list->overdueCount();
    m_overdue->setText(QString::number(overdue) + QStringLiteral(" en retard"));
    m_overdue->setVisible(overdue > 0);
}

void BillingView::refreshEmpty()
{
    // The rows counted are those left by the search and the filter, while hasRecords() tells
    // whether there is anything behind them. Ten documents and a search matching none give the "no
    // result" text; no document at all gives the advice to create one. The message and the list
    // are never visible together.
    const bool empty = m_list->model().rowCount() == 0;
    m_empty->setText(m_list->model().hasRecords()
            ? QStringLiteral("Aucun résultat")
            : QStringLiteral("Aucun document. Créez un devis ou une facture avec +, depuis une fiche client ou une "
                             "intervention."));
    m_empty->setVisible(empty);
    m_listView->setVisible(!empty);
}
