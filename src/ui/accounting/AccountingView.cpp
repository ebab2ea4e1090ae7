/*
 * Runs the accounting screen: a header, a tab picker and a period picker above one slot,
 * m_content, that holds the page of the current tab. setTab(), setPeriod() and changes in the
 * model context or theme lead to refresh(), which deletes and rebuilds that page from the records.
 * The expenses tab is the exception: once built it keeps its model and list, and gets a new filter
 * and a new total instead. Expenses open in a form that setEditing() manages, one at a time,
 * whether they come from a click, a dropped file, the add button or the navigator. The export is a
 * coroutine that can still be running when the screen is gone.
 */
#include "AccountingView.h"

#include "accounting/AccountingOverviewTab.h"
#include "accounting/AmountTile.h"
#include "accounting/ExpenseDropZone.h"
#include "accounting/ExpenseRow.h"
#include "accounting/ExportProgressLine.h"
#include "accounting/SegmentedPicker.h"
#include "environment/Navigator.h"
#include "kit/Announcement.h"
#include "kit/CapsuleLabel.h"
#include "kit/CardModifier.h"
#include "kit/EditingFocus.h"
#include "kit/FlowLayout.h"
#include "kit/Fonts.h"
#include "kit/IconButton.h"
#include "kit/KitLabel.h"
#include "kit/LeadingColumn.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/RecordListView.h"
#include "kit/RoundedFill.h"
#include "kit/SectionTitle.h"
#include "kit/Sheet.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"
#include "kit/ThemeSource.h"

#include "accounting/AccountingExport.h"
#include "accounting/AccountingOverview.h"
#include "accounting/AccountingTexts.h"
#include "accounting/ExpenseCreation.h"
#include "accounting/ExpenseRowContent.h"
#include "accounting/ExpenseSummary.h"
#include "accounting/ReceivablesSummary.h"
#include "billing/PeriodFigures.h"
#include "library/Library.h"
#include "model/Expense.h"
#include "model/ModelContext.h"
#include "platform/Clock.h"
#include "platform/Money.h"
#include "queries/RecordListModel.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>

#include <limits>

namespace {

// The errors of the accounting screens are in the system red.
const QColor systemRed(255, 59, 48);

// A short capital text on a capsule of its colour at 14 %.
class Badge final : public CapsuleLabel {
public:
    Badge(const QString& text, const QColor& color, QWidget* parent = nullptr)
        : CapsuleLabel(Fonts::font(9, Fonts::heavy), 7, 3, parent), m_color(color)
    {
        setText(text);
    }
    // Both colours are worked out from m_color on request, so the text and its capsule keep the
    // same hue.
    Look look() const override { return {m_color, Theme::withOpacity(m_color, 0.14)}; }

private:
    QColor m_color;
};

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr)
{
    return KitLabel::make(text, font, color, parent);
}

// The content of a tab: a column of that spacing, edge to edge.
QVBoxLayout* column(QWidget* tab, int spacing)
{
    auto* stack = new QVBoxLayout(tab);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    return stack;
}

// Newest first: the instant's order turned round. An expense without a valid date goes last.
qint64 newestFirst(const Expense& expense)
{
    const std::optional<qint64> moment = expense.moment();
    // The key is meant for ascending order. ~x equals -x - 1, so the moments 1000 and 2000 become
    // -1001 and -2001, and the later one comes first. Unlike a minus sign, ~ cannot overflow, even
    // for the smallest qint64. The largest value, given to an expense without a moment, sorts
    // behind the others.
    return moment ? ~*moment : std::numeric_limits<qint64>::max();
}

} // namespace

// The context is dereferenced and must not be null; the navigator may be. The pickers, the content
// column and the progress line have to exist before the closing refresh(), which fills the column
// for the tab in m_tab.
AccountingView::AccountingView(
    const AppServices& environment, ModelContext* context, Navigator* navigator, Services services, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_context(context), m_navigator(navigator),
      m_services(std::move(services))
{
    setObjectName(QStringLiteral("accountingView"));

    // Set before periodPicker() runs, since the picker takes its selected kind and its label from
    // m_period.
    m_period = AccountingPeriod::containing(AccountingPeriod::Kind::quarter, now());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("accountingRoot"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(m_scroll);

    auto* page = new QWidget;
    m_column = new QVBoxLayout(page);
    m_column->setContentsMargins(28, 28, 28, 28);
    m_column->setSpacing(20);
    m_column->addWidget(header());

    // The period goes under the tabs when the page is too narrow for both on one line.
    auto* controlsBox = new QWidget(page);
    controlsBox->setObjectName(QStringLiteral("controls"));
    auto* controls = new FlowLayout(controlsBox, 12, 12);
    // The box's height depends on its width, one line of controls or two, and the policy tells the
    // page's layout so.
    QSizePolicy wraps(QSizePolicy::Preferred, QSizePolicy::Preferred);
    wraps.setHeightForWidth(true);
    controlsBox->setSizePolicy(wraps);
    QStringList tabLabels;
    // The labels follow allCases(), and the code converts both ways: at(index) for a pick,
    // int(tab) for the current tab. The cases therefore have to be numbered from 0 in that same
    // order, or the picker would mark a different tab from the one shown. The period kinds rely on
    // the same rule.
    for (Tab each : allCases<Tab>())
        tabLabels.append(rawText(each));
    m_tabPicker = new SegmentedPicker(tabLabels, 460, page, SegmentedPicker::Kind::pageTabs);
    m_tabPicker->setObjectName(QStringLiteral("tabPicker"));
    m_tabPicker->setCurrentIndex(int(m_tab));
    connect(m_tabPicker, &SegmentedPicker::picked, this, [this](int index) { setTab(allCases<Tab>().at(index)); });
    controls->addWidget(m_tabPicker);
    m_periodPicker = periodPicker();
    controls->addWidget(m_periodPicker, Qt::AlignRight);
    m_column->addWidget(controlsBox);

    m_errorLine = new QWidget(page);
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    auto* errorRow = new QHBoxLayout(m_errorLine);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->setSpacing(6);
    errorRow->addWidget(new SymbolView(
        QStringLiteral("exclamationmark.triangle.fill"), [] { return systemRed; }, 12));
    m_errorText = label(QString(), Fonts::font(12, Fonts::semibold), systemRed);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    m_errorText->setWordWrap(true);
    errorRow->addWidget(m_errorText, 1);
    // Hidden until an export fails; exportPackage() fills the text and shows the line.
    m_errorLine->hide();
    m_column->addWidget(m_errorLine);
    m_progress = new ExportProgressLine(page);
    m_column->addWidget(m_progress);

    // The 56 are the page's left and right margins of 28, added so that 1100 remain for the
    // content itself.
    LeadingColumn::install(m_scroll, page, 1100 + 56);

    // The figures of the tabs come from these two record types, so changes to other types cause no
    // work.
    connect(m_context, &ModelContext::contentChanged, this, [this](RecordType type) {
        if (type == RecordType::billingDocument || type == RecordType::expense)
            scheduleRefresh();
    });
    // The overview, receivables and listings pages get most of their colours when they are built,
    // so a new accent or mood has to rebuild them.
    connect(&Theme::source(), &ThemeSource::accentChanged, this, &AccountingView::scheduleRefresh);
    connect(&Theme::source(), &ThemeSource::moodChanged, this, &AccountingView::scheduleRefresh);
    if (m_navigator) {
        connect(m_navigator, &Navigator::expenseChanged, this, [this] {
            // While the screen is hidden the expense stays with the navigator, and showEvent()
            // fetches it later.
            if (isVisible())
                takeNavigatorExpense();
        });
    }
    // Called directly rather than queued, so the first page is in place when the constructor
    // returns.
    refresh();
}

AccountingView::~AccountingView()
{
    // The form goes first: it edits a record that the screen's list also shows.
    delete m_editor;
}

// The injected clock, where there is one, decides the first period, the return to the current
// period, the state of receivables and the date handed to new expenses.
QDateTime AccountingView::now() const
{
    return m_environment.clock ? m_environment.clock->now() : QDateTime::currentDateTime();
}

void AccountingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    takeNavigatorExpense();
}

// Serves a request from elsewhere in the application to open an expense. The steps depend on each
// other: the tab comes first because it creates the list model, then the period because it decides
// which rows are listed, then the row is looked up, and the form opens last.
void AccountingView::takeNavigatorExpense()
{
    if (!m_navigator)
        return;
    const std::shared_ptr<Expense> expense = m_navigator->expense();
    if (!expense)
        return;
    // Taken out of the navigator before anything else happens, so the request is served once.
    // Should this raise expenseChanged, the nested call finds no expense and returns. The local
    // shared_ptr keeps the record alive meanwhile.
    m_navigator->setExpense(nullptr);
    setTab(Tab::expenses);
    // Moves to the period of the same kind around the expense's date. With quarters, an expense of
    // 10 May seen from the first quarter brings up the second. An expense without a valid date
    // leaves the period alone.
    if (const QDateTime& date = expense->date(); date.isValid() && !m_period.contains(date))
        setPeriod(AccountingPeriod::containing(m_period.kind, date));
    // The keyboard waits on the expense's row for the form to close, as when the row itself opened it.
    if (const QModelIndex row = m_expenseModel ? m_expenseModel->indexOf(expense.get()) : QModelIndex();
        row.isValid()) {
        m_expenseList->setCurrentIndex(row);
        m_expenseList->setFocus(Qt::OtherFocusReason);
    }
    setEditing(expense);
}

// Entry point for the picker as well as for code, so the picker is set first, even when the tab is
// already the current one.
void AccountingView::setTab(Tab tab)
{
    m_tabPicker->setCurrentIndex(int(tab));
    if (tab == m_tab)
        return;
    m_tab = tab;
    // Receivables are worked out as of now and ignore the chosen period, so its picker would have
    // no effect there.
    m_periodPicker->setVisible(tab != Tab::receivables);
    refresh();
}

void AccountingView::setPeriod(const AccountingPeriod& period)
{
    // An unchanged period costs no refresh, but it also skips periodChanged(), which matters to
    // chooseKind().
    if (period == m_period)
        return;
    m_period = period;
    periodChanged();
}

// Goes to the period around today, not around the one shown: someone looking at the first quarter
// of last year who picks months lands on the current month.
void AccountingView::chooseKind(AccountingPeriod::Kind kind)
{
    setPeriod(AccountingPeriod::containing(kind, now()));
    // Repeated here because setPeriod() returns early when the period is the same, and the picker
    // would then not be brought back in line with m_period.
    m_kindPicker->setCurrentIndex(int(m_period.kind));
}

void AccountingView::previousPeriod()
{
    setPeriod(m_period.shifted(-1));
    // Has to come after setPeriod(), which is what puts the new period's name in the label.
    Announcement::shown(m_periodLabel);
}

void AccountingView::nextPeriod()
{
    setPeriod(m_period.shifted(1));
    Announcement::shown(m_periodLabel);
}

// Brings the controls in line with m_period, then does the least the tab needs. A built expenses
// tab gets a new filter and total, the receivables stay as they are, and the other pages are
// rebuilt.
void AccountingView::periodChanged()
{
    m_kindPicker->setCurrentIndex(int(m_period.kind));
    m_periodLabel->setText(m_period.label());
    if (m_tab == Tab::expenses && m_expenseModel) {
        listPeriod();
        refreshExpenses();
    } else if (m_tab != Tab::receivables) {
        refresh();
    }
}

// Merges bursts of changes: ten records saved in a row queue one refresh, not ten, because
// m_queued stays set until refresh() runs. Going through the event loop also means that no page is
// deleted in the middle of the signal that reported the change. If the screen is destroyed first,
// Qt discards the queued call.
void AccountingView::scheduleRefresh()
{
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(this, &AccountingView::refresh, Qt::QueuedConnection);
}

void AccountingView::refresh()
{
    // Cleared at the start, so a change reported during the rebuild can queue another refresh.
    m_queued = false;
    // The tab being shown again after a change keeps its list, and with it the place the user had
    // reached.
    if (m_tab == Tab::expenses && m_expenseModel) {
        refreshExpenses();
        return;
    }
    if (m_content) {
        m_column->removeWidget(m_content);
        delete m_content;
    }
    // These four belonged to the page just deleted. Null pointers also tell the other methods that
    // no expenses tab exists, and expensesTab() sets them again.
    m_expenseModel = nullptr;
    m_expenseList = nullptr;
    m_expenseSummary = nullptr;
    m_noExpense = nullptr;
    switch (m_tab) {
    case Tab::overview:
        m_content = new AccountingOverviewTab(AccountingOverview::of(m_period, *m_context));
        break;
    case Tab::expenses:
        m_content = expensesTab();
        break;
    case Tab::receivables:
        m_content = receivablesTab();
        break;
    case Tab::listings:
        // The local time matters at the edge of a year. Where the start is held in UTC, midnight
        // on 1 January in Brussels is 23:00 on 31 December, and its year would be one too low.
        m_content = listingsTab(m_period.start.toLocalTime().date().year());
        break;
    }
    m_content->setObjectName(QStringLiteral("tabContent"));
    m_column->addWidget(m_content, 1);
}

QWidget* AccountingView::header()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new SectionTitle(title, QStringLiteral("building.columns.fill"), header));
    texts->addWidget(label(QStringLiteral("COMPTABILITÉ"), Fonts::font(30, QFont::Black, true), Qt::white, header));
    texts->addWidget(label(QStringLiteral("TVA, dépenses, factures à encaisser et export pour votre comptable."),
        Fonts::font(13), Theme::textSecondary(), header));
    row->addLayout(texts);
    row->addStretch();
    // The export asks for its destination and shows the package through the desktop: without either, no button.
    if (m_environment.panels && m_environment.workspace) {
        m_exportButton = new QPushButton(QStringLiteral("Exporter pour le comptable"), header);
        m_exportButton->setObjectName(QStringLiteral("exportButton"));
        m_exportButton->setToolTip(
            QStringLiteral("ZIP : journaux, TVA, balance âgée, listings, PDF, justificatifs, Peppol"));
        PrimaryButtonStyle::apply(m_exportButton, QStringLiteral("square.and.arrow.down.fill"));
        // The returned task is dropped on purpose: a QCoro task starts at once and carries on
        // without its handle.
        connect(m_exportButton, &QPushButton::clicked, this, [this] { exportPackage(); });
        row->addWidget(m_exportButton, 0, Qt::AlignTop);
    }
    return header;
}

// Creates m_kindPicker and m_periodLabel, which periodChanged() writes to, so it has to run before
// the first change of period.
QWidget* AccountingView::periodPicker()
{
    auto* picker = new QWidget;
    picker->setObjectName(QStringLiteral("periodPicker"));
    auto* row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QStringList kinds;
    for (AccountingPeriod::Kind kind : allCases<AccountingPeriod::Kind>())
        kinds.append(rawText(kind));
    m_kindPicker = new SegmentedPicker(kinds, 230, picker);
    m_kindPicker->setObjectName(QStringLiteral("kindPicker"));
    m_kindPicker->setAccessibleName(QStringLiteral("Période"));
    m_kindPicker->setCurrentIndex(int(m_period.kind));
    connect(m_kindPicker, &SegmentedPicker::picked, this,
        [this](int index) { chooseKind(allCases<AccountingPeriod::Kind>().at(index)); });
    row->addWidget(m_kindPicker);
    auto* previous = new IconButton(QStringLiteral("chevron.left"), QStringLiteral("Période précédente"));
    previous->setObjectName(QStringLiteral("previousPeriod"));
    connect(previous, &IconButton::clicked, this, &AccountingView::previousPeriod);
    row->addWidget(previous);
    m_periodLabel = label(m_period.label(), Fonts::font(15, QFont::Black, true), Qt::white);
    m_periodLabel->setObjectName(QStringLiteral("periodLabel"));
    // Labels narrower than this leave the arrows where they are, so repeated clicks do not chase a
    // moving button.
    m_periodLabel->setMinimumWidth(120);
    m_periodLabel->setAlignment(Qt::AlignCenter);
    row->addWidget(m_periodLabel);
    auto* next = new IconButton(QStringLiteral("chevron.right"), QStringLiteral("Période suivante"));
    next->setObjectName(QStringLiteral("nextPeriod"));
    connect(next, &IconButton::clicked, this, &AccountingView::nextPeriod);
    row->addWidget(next);
    return picker;
}

// Builds the page in an order that matters: the filter goes on the model before the list shows it,
// and refreshExpenses() comes last because it writes to the summary, the empty card and the list.
// The members set here are children of the tab and die with it.
QWidget* AccountingView::expensesTab()
{
    auto* tab = new QWidget;
    QVBoxLayout* stack = column(tab, 14);

    auto* summaryRow = new QHBoxLayout;
    m_expenseSummary = label(QString(), Fonts::font(12, Fonts::semibold), Theme::textSecondary(), tab);
    m_expenseSummary->setObjectName(QStringLiteral("expenseSummary"));
    summaryRow->addWidget(m_expenseSummary);
    summaryRow->addStretch();
    auto* add = new QPushButton(QStringLiteral("Ajouter une dépense"), tab);
    add->setObjectName(QStringLiteral("addExpense"));
    PrimaryButtonStyle::apply(add, QStringLiteral("plus"));
    connect(add, &QPushButton::clicked, this, &AccountingView::addExpense);
    summaryRow->addWidget(add);
    stack->addLayout(summaryRow);

    auto* drop = new ExpenseDropZone(tab);
    connect(drop, &ExpenseDropZone::filesDropped, this, &AccountingView::dropFiles);
    stack->addWidget(drop);

    auto* none = label(QStringLiteral("Aucune dépense sur cette période. Encodez vos achats (pièces, outils, "
                                      "abonnements, carburant…) : leur TVA est récupérable et votre comptable reçoit "
                                      "tout dans l\u2019export."),
        Fonts::font(13), Theme::textMuted());
    none->setWordWrap(true);
    // This card and the list below share the space under the drop zone; refreshExpenses() shows
    // one and hides the other.
    m_noExpense = card(none, 16);
    m_noExpense->setObjectName(QStringLiteral("noExpense"));
    stack->addWidget(m_noExpense);

    RecordListModel::Setup setup = RecordListModel::setup<Expense>({});
    // The cast holds because the model is set up for Expense records.
    setup.sortNumber = [](const Record& record) { return newestFirst(static_cast<const Expense&>(record)); };
    m_expenseModel = new RecordListModel(*m_context, std::move(setup), tab);
    listPeriod();
    RecordListModel* model = m_expenseModel;
    // The 14 added to the row height are the gap between rows. The painter takes them off the
    // bottom again, so the expense itself is drawn at ExpenseRow::height.
    m_expenseList = new RecordListView(
        model, ExpenseRow::height + 14,
        [](QPainter& painter, const QRect& rect, const Record& record, bool) {
            expenseRow(painter, QRectF(rect).adjusted(0, 0, 0, -14), static_cast<const Expense&>(record));
        },
        tab);
    m_expenseList->setObjectName(QStringLiteral("expenseList"));
    m_expenseList->setAccessibleName(QStringLiteral("Dépenses"));
    model->setRowText<Expense>([](const Expense& expense) { return ExpenseRowContent::of(expense).spoken(); });
    m_expenseList->setSelectionMode(QAbstractItemView::NoSelection);
    // Keeps room for four rows with their gaps, since the page around the list scrolls and could
    // otherwise squeeze it.
    m_expenseList->setMinimumHeight(4 * (ExpenseRow::height + 14));
    m_expenseList->setCursor(Qt::PointingHandCursor);
    // These rows are painted, and refresh() does not rebuild this tab, so a theme change has to
    // repaint the viewport.
    Theme::repaintOnChange(m_expenseList->viewport());
    // The model pointer can be captured plainly: model and list are both children of the tab, and
    // the connection ends with the list.
    connect(m_expenseList, &QListView::clicked, this, [this, model](const QModelIndex& index) {
        if (const auto expense = model->at<Expense>(index.row()))
            setEditing(expense);
    });
    stack->addWidget(m_expenseList, 1);
    refreshExpenses();
    return tab;
}

void AccountingView::expenseRow(QPainter& painter, const QRectF& rect, const Expense& expense)
{
    // The content is derived from the record at each paint, so no stored copy can fall behind an
    // edit.
    ExpenseRow::paint(painter, rect, ExpenseRowContent::of(expense));
}

void AccountingView::listPeriod()
{
    // By instant, as the period selections compare dates.
    const qint64 first = m_period.start.toMSecsSinceEpoch();
    // The end is excluded. An expense at midnight on 1 April is thus in the second quarter and not
    // in the first as well. Both bounds are copied into the filter, which does not follow
    // m_period: after a change of period this method has to run again.
    const qint64 last = m_period.end().toMSecsSinceEpoch();
    m_expenseModel->setFilter<Expense>([first, last](const Expense& expense) {
        const std::optional<qint64> moment = expense.moment();
        // An expense without a moment belongs to no period and is left out.
        return moment && first <= *moment && *moment < last;
    });
}

void AccountingView::refreshExpenses()
{
    if (!m_expenseModel)
        return;
    ExpenseSummary summary;
    // Adds up the model's rows, that is the expenses left after the period filter, so the total
    // matches the list below it.
    const int count = m_expenseModel->rowCount();
    for (int row = 0; row < count; ++row)
        summary.add(*m_expenseModel->at<Expense>(row));
    m_expenseSummary->setText(summary.text());
    m_noExpense->setVisible(count == 0);
    m_expenseList->setVisible(count > 0);
}

// Takes its figures as of now(), without m_period. The tiles and the rows come from one summary,
// computed once, so they describe the same moment.
QWidget* AccountingView::receivablesTab()
{
    const ReceivablesSummary summary = ReceivablesSummary::of(PeriodFigures::receivables(*m_context, now()));
    auto* tab = new QWidget;
    QVBoxLayout* stack = column(tab, 14);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    AmountTile::add(
        cards, tab, "totalCard", QStringLiteral("Total à encaisser"), summary.totalCents, u"hourglass", true);
    AmountTile::add(
        cards, tab, "notDueCard", QStringLiteral("Pas encore échu"), summary.notYetDueCents, u"clock.fill", false);
    AmountTile::add(
        cards, tab, "lateCard", QStringLiteral("En retard ≤ 30 j"), summary.lateUpTo30Cents, u"bell.fill", false);
    AmountTile::add(cards, tab, "veryLateCard", QStringLiteral("En retard > 30 j"), summary.lateOver30Cents,
        u"exclamationmark.triangle.fill", false);
    stack->addLayout(cards);

    if (summary.rows.isEmpty()) {
        auto* paid
            = label(QStringLiteral("Toutes vos factures validées sont payées 👌"), Fonts::font(13), Theme::textMuted());
        auto* shown = card(paid, 16);
        shown->setObjectName(QStringLiteral("allPaid"));
        stack->addWidget(shown);
    }
    for (const ReceivablesSummary::Row& receivable : summary.rows) {
        auto* row = new RoundedFill(
            8, [] { return Theme::raised(); }, QColor(), tab);
        row->setObjectName(QStringLiteral("receivableRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 10, 10, 10);
        line->setSpacing(12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* client = label(receivable.client, Fonts::font(13, QFont::Bold), Qt::white, row);
        client->setObjectName(QStringLiteral("client"));
        texts->addWidget(client);
        auto* detail = label(receivable.detail, Fonts::font(11), Theme::textSecondary(), row);
        detail->setObjectName(QStringLiteral("detail"));
        texts->addWidget(detail);
        line->addLayout(texts);
        line->addStretch();
        // Red is kept for invoices that are late; the others get the secondary text colour with
        // their own wording.
        auto* badge = new Badge(receivable.lateness, receivable.late ? systemRed : Theme::textSecondary(), row);
        badge->setObjectName(QStringLiteral("lateness"));
        line->addWidget(badge);
        auto* amount = label(receivable.amount, Fonts::monospaced(13, QFont::Bold), Qt::white, row);
        amount->setObjectName(QStringLiteral("amount"));
        line->addWidget(amount);
        stack->addWidget(row);
    }
    // The rows on this page react to no click, so the hint says where reminders are sent from.
    auto* hint = label(QStringLiteral("Ouvrez la facture depuis l\u2019onglet Facturation pour envoyer un rappel."),
        Fonts::font(11), Theme::textMuted());
    hint->setObjectName(QStringLiteral("reminderHint"));
    stack->addWidget(hint);
    stack->addStretch();
    return tab;
}

// The two listings cover different spans. With the second quarter of 2025 chosen, the annual one
// takes the whole of 2025, while the intra-community one keeps to the quarter in m_period.
QWidget* AccountingView::listingsTab(int year)
{
    auto* tab = new QWidget;
    QVBoxLayout* stack = column(tab, 16);
    auto* annual = listing(AccountingTexts::annualListingTitle(year), QStringLiteral("person.2.fill"),
        QStringLiteral("Clients belges assujettis à qui vous avez facturé au moins 250 € HTVA dans l\u2019année. À "
                       "transmettre au plus tard le 31 mars de l\u2019année suivante (votre comptable s\u2019en charge "
                       "souvent)."),
        PeriodFigures::annualCustomerListing(year, *m_context), true,
        QStringLiteral("Aucun client assujetti belge au-dessus de 250 € sur cette année."));
    annual->setObjectName(QStringLiteral("annualListing"));
    stack->addWidget(annual);
    auto* intra = listing(AccountingTexts::intraCommunityTitle(m_period), QStringLiteral("globe.europe.africa.fill"),
        QStringLiteral("Services facturés en autoliquidation à des clients assujettis d\u2019autres pays de l\u2019UE "
                       "(code S). À déclarer pour chaque période où il y en a."),
        PeriodFigures::intraCommunityListing(m_period, *m_context), false,
        QStringLiteral("Aucune prestation intracommunautaire sur cette période."));
    intra->setObjectName(QStringLiteral("intraCommunityListing"));
    stack->addWidget(intra);
    stack->addWidget(label(QStringLiteral("Ces listings sont inclus dans l\u2019export pour le comptable (CSV)."),
        Fonts::font(11), Theme::textMuted()));
    stack->addStretch();
    return tab;
}

// Shared by both listings. The vat flag decides the last column: the customer's VAT amount when
// true, the fixed code S when false, as reverse-charged services carry no VAT amount to show.
QWidget* AccountingView::listing(const QString& heading, const QString& icon, const QString& help,
    const QList<CustomerTotal>& rows, bool vat, const QString& empty)
{
    auto* shown = new CardModifier(16);
    QVBoxLayout* stack = shown->contentLayout();
    stack->setSpacing(8);
    auto* titleView = new SectionTitle(heading, icon, shown);
    titleView->setObjectName(QStringLiteral("title"));
    stack->addWidget(titleView);
    auto* helpText = label(help, Fonts::font(12), Theme::textSecondary(), shown);
    helpText->setWordWrap(true);
    stack->addWidget(helpText);
    if (rows.isEmpty()) {
        auto* emptyText = label(empty, Fonts::font(12), Theme::textMuted(), shown);
        emptyText->setObjectName(QStringLiteral("emptyText"));
        stack->addWidget(emptyText);
    }
    for (const CustomerTotal& customer : rows) {
        auto* row = new QWidget(shown);
        row->setObjectName(QStringLiteral("listingRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* number = label(customer.vatNumber, Fonts::monospaced(12, QFont::Bold), Qt::white, row);
        number->setObjectName(QStringLiteral("vatNumber"));
        // A fixed width makes the names start at the same place from row to row.
        number->setFixedWidth(150);
        line->addWidget(number);
        auto* name = label(customer.name, Fonts::font(12), Qt::white, row);
        name->setObjectName(QStringLiteral("name"));
        line->addWidget(name);
        line->addStretch();
        auto* net = label(Money::format(customer.netCents), Fonts::monospaced(12, Fonts::semibold), Qt::white, row);
        net->setObjectName(QStringLiteral("net"));
        line->addWidget(net);
        auto* extra = label(vat ? QStringLiteral("TVA ") + Money::format(customer.vatCents) : QStringLiteral("S"),
            Fonts::font(11), Theme::textMuted(), row);
        extra->setObjectName(QStringLiteral("extra"));
        line->addWidget(extra);
        stack->addWidget(row);
    }
    return shown;
}

// Closes the form that is open before it takes the new expense, so there is one form at most. A
// null expense just closes. Without an editor service, or when the service returns no form,
// m_editing is still set but nothing opens.
void AccountingView::setEditing(const std::shared_ptr<Expense>& expense)
{
    closeEditor();
    m_editing = expense;
    if (!expense || !m_services.expenseEditor)
        return;
    QDialog* form = m_services.expenseEditor(this, expense);
    if (!form)
        return;
    m_editor = form;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowModality(Qt::WindowModal);
    // The comparison keeps a form that has been replaced from clearing the expense of its
    // successor.
    connect(form, &QDialog::finished, this, [this, form] {
        if (m_editor == form)
            m_editing.reset();
    });
    // open() returns at once instead of waiting for the form to close, which lets addExpense() go
    // on to configure it.
    form->open();
}

// The order counts. m_editor is emptied first, so a nested call returns at once. Editing inside
// the form ends while its connections still stand. Then the form is disconnected from the screen,
// so closing it does not run the finished handler, and WA_DeleteOnClose deletes it.
void AccountingView::closeEditor()
{
    if (!m_editor)
        return;
    QDialog* form = m_editor;
    m_editor = nullptr;
    EditingFocus::endWithin(*form);
    form->disconnect(this);
    form->close();
}

// The blank record is in the context before the form opens, so the form is given a way to remove
// it again. The lambda holds the expense and the context pointer by value, as it runs after this
// method has returned. The cast gives null both for no form and for one that is not a Sheet.
void AccountingView::addExpense()
{
    const auto expense = ExpenseCreation::blank(*m_context, now());
    setEditing(expense);
    if (auto* sheet = qobject_cast<Sheet*>(m_editor.data()))
        sheet->dropWhenUnchanged(expense, [expense, context = m_context] { Library::remove(expense, *context); });
}

void AccountingView::dropFiles(const QStringList& paths)
{
    const auto made = ExpenseCreation::fromFiles(paths, *m_context, now());
    // What counts is the number of expenses made, not of files dropped: one opens in the form,
    // while none or several open nothing.
    if (made.size() == 1)
        setEditing(made.first());
}

QString AccountingView::progressText() const
{
    return m_progress->shownText();
}

QCoro::Task<void> AccountingView::exportPackage()
{
    // The button stays enabled during an export, so m_exporting is what turns a second click away.
    if (m_exporting || !m_environment.panels || !m_environment.workspace)
        co_return;
    // The export goes on if the screen is left meanwhile: the clock it reads must outlive the screen.
    static const SystemClock systemClock;
    const Clock& clock = m_environment.clock ? *m_environment.clock : systemClock;
    // The button keeps the keyboard meanwhile, and gets it back when the file panel closes; a click waits.
    m_exporting = true;
    // The screen may be destroyed while the coroutine is suspended. The members are therefore not
    // touched after the co_await until this pointer has been checked.
    QPointer<AccountingView> self(this);
    const FileResult<std::optional<QString>> written
        = co_await AccountingExport::exportFile(m_period, *m_context, *m_environment.panels, *m_environment.workspace,
            clock, AccountingExport::documentPdf(), AccountingExport::peppolUbl(), m_progress->start());
    if (!self)
        co_return;
    m_exporting = false;
    m_progress->finish();
    // A later success leaves the error line as it is: it goes only with the screen.
    if (!written) {
        m_errorMessage = written.error().message();
        m_errorText->setText(*m_errorMessage);
        m_errorLine->show();
        Announcement::shown(m_errorText);
    } else if (written.value()) {
        // A result without a path is neither a failure nor a written package, so it leaves no
        // message.
        m_progress->written(*written.value());
    }
}
