/*
 * Shows the vehicles in a searchable, filterable list beside the pane of the selected one. The
 * search text and the fuel go to the query model, whose rows the list shows, while m_selection is
 * kept apart from the list's own selection so that a hidden vehicle keeps its pane. Clicks,
 * navigator requests and deletions all pass through setSelection, which rebuilds the pane when the
 * vehicle really changes. Changes in the context refresh the count and the fuel entries.
 */
#include "VehiclesView.h"

#include "environment/Navigator.h"
#include "kit/AccessibleNames.h"
#include "kit/EmptyStateView.h"
#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/KitLabel.h"
#include "kit/ListColumn.h"
#include "kit/PageStack.h"
#include "kit/RecordListView.h"
#include "kit/SearchField.h"
#include "kit/Theme.h"

#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "queries/RecordListModel.h"
#include "queries/VehicleList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>

namespace {

// Paints one row: the badge at the left, the plate above the job count at the right, and the name
// above the subtitle in between. The right part is measured first, because its width decides where
// the texts in the middle are elided.
void paintRow(QPainter& painter, const QRect& rect, const Vehicle& vehicle)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // QRect::center rounds down. In a row 42 high that starts at 0 it gives 20, so the badge runs
    // from 3.5 to 37.5.
    const QRectF badge(rect.left() + 4, rect.center().y() - 16.5, 34, 34);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::withOpacity(Theme::accent(), 0.12));
    painter.drawRoundedRect(badge, 8, 8);
    Icons::paint(painter, badge, u"car.side.fill", Theme::accent(), 17);

    qreal right = rect.right() - 6;
    const QFont countFont = Fonts::font(10);
    const QFont plateFont = Fonts::monospaced(10, QFont::Bold);
    const QString plate = vehicle.plate().toUpper();
    const QString jobs = VehicleList::jobCount(vehicle);
    // The plate and the job count share one right-aligned block as wide as the wider of them, up
    // to 140 pixels. With 62 for the plate and 48 for the count, the block takes 62.
    const qreal trailing = std::max(plate.isEmpty() ? 0.0 : QFontMetricsF(plateFont).horizontalAdvance(plate),
        QFontMetricsF(countFont).horizontalAdvance(jobs));
    const qreal trailingLeft = right - std::min(trailing, 140.0);
    painter.setPen(Theme::textMuted());
    if (!plate.isEmpty()) {
        painter.setFont(plateFont);
        painter.drawText(QRectF(trailingLeft, rect.top() + 6, right - trailingLeft, 14),
            Qt::AlignRight | Qt::AlignVCenter,
            QFontMetricsF(plateFont).elidedText(plate, Qt::ElideRight, right - trailingLeft));
    }
    painter.setFont(countFont);
    // With a plate above it the count sits at 22 to 36 in the row, under the plate's 6 to 20.
    // Alone it is centred, at 13 to 27 in a row 42 high.
    const QRectF count(
        trailingLeft, plate.isEmpty() ? rect.center().y() - 7 : rect.top() + 22, right - trailingLeft, 14);
    painter.drawText(count, Qt::AlignRight | Qt::AlignVCenter, jobs);
    right = trailingLeft - 10;

    const qreal left = badge.right() + 10;
    const QFont nameFont = Fonts::font(13, QFont::Bold);
    painter.setFont(nameFont);
    painter.setPen(Qt::white);
    // The name takes 4 to 22 and the subtitle 24 to 39, which fits the row height of 42.
    const QRectF name(left, rect.top() + 4, right - left, 18);
    painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(nameFont).elidedText(vehicle.displayName(), Qt::ElideRight, name.width()));
    const QFont subtitleFont = Fonts::font(11);
    painter.setFont(subtitleFont);
    painter.setPen(Theme::textSecondary());
    const QRectF subtitle(left, name.bottom() + 2, right - left, 15);
    painter.drawText(subtitle, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(subtitleFont).elidedText(VehicleList::subtitle(vehicle), Qt::ElideRight, subtitle.width()));
}

} // namespace

// Makes the widgets, connects them, then fills the fuel entries, the counts and the detail. Those
// three calls come last because they use the widgets made above.
VehiclesView::VehiclesView(const AppServices& environment, const ScreenWiring& wiring, ModelContext* context,
    Navigator* navigator, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_wiring(wiring), m_context(context), m_navigator(navigator),
      m_model(VehicleList::makeModel(*context))
{
    setObjectName(QStringLiteral("vehiclesView"));
    const ListColumn parts = ListColumn::make(this, QStringLiteral("Véhicules"), columnWidth,
        QStringLiteral("vehiclesColumn"), QStringLiteral("vehicleCount"));
    QWidget* column = parts.column;
    QVBoxLayout* stack = parts.stack;
    m_count = parts.count;

    m_search = new SearchField(QStringLiteral("Marque, plaque, VIN, ECU, client…"), column);
    m_search->setObjectName(QStringLiteral("vehicleSearch"));
    stack->addWidget(m_search);

    m_fuelFilter = new QComboBox(column);
    m_fuelFilter->setObjectName(QStringLiteral("fuelFilter"));
    AccessibleNames::give(m_fuelFilter, QStringLiteral("Carburant"));
    stack->addWidget(m_fuelFilter);

    // The painter casts each record to Vehicle without a check, so the model must hold vehicles
    // only.
    m_list = new RecordListView(
        m_model.get(), rowHeight,
        [](QPainter& painter, const QRect& rect, const Record& record, bool) {
            paintRow(painter, rect, static_cast<const Vehicle&>(record));
        },
        column);
    m_list->setObjectName(QStringLiteral("vehicleList"));
    m_model->setRowText<Vehicle>(&VehicleList::rowText);
    m_empty = parts.addList(m_list, QStringLiteral("vehicleListEmpty"));
    m_detailLayout = parts.addDetail(this);

    connect(m_search, &SearchField::textChanged, this, [this](const QString& text) {
        m_model->setQuery(text);
        refreshCounts();
    });
    // activated comes only from the user's choice, so showFuel can set the index without ending up
    // here again. Entry 0 is the one for all fuels and clears the filter.
    connect(m_fuelFilter, &QComboBox::activated, this,
        [this](int index) { setFuel(index <= 0 ? std::nullopt : std::optional(m_fuelFilter->itemText(index))); });
    // A click on the selected row shows its record's own page again, over whatever page of it was opened.
    connect(m_list, &QAbstractItemView::clicked, this, [this] {
        if (!m_selection || m_list->selectedRecord() != m_selection || !m_detail)
            return;
        // Only a direct child is looked for, so a page stack nested deeper in the pane is left as
        // it is.
        if (auto* pages = m_detail->findChild<PageStack*>(QString(), Qt::FindDirectChildrenOnly))
            pages->backToFirst();
    });
    connect(m_list, &RecordListView::selectedRecordChanged, this, [this] {
        const auto picked = std::static_pointer_cast<Vehicle>(m_list->selectedRecord());
        // A search or filter that hides the selected vehicle keeps it selected.
        if (!picked && m_selection && !m_selection->isDeleted())
            return;
        // An empty choice gets this far only when nothing was selected or the selected vehicle has
        // been deleted.
        setSelection(picked);
    });
    const auto relist = [this] {
        // The selected vehicle takes its row again when a search or filter lists it again.
        if (m_selection && m_list->selectedRecord() != m_selection)
            m_list->selectRecord(m_selection.get());
        refreshCounts();
    };
    // Only new rows can bring a hidden selection back, so removals need no more than the counts.
    connect(m_model.get(), &QAbstractItemModel::rowsInserted, this, relist);
    connect(m_model.get(), &QAbstractItemModel::rowsRemoved, this, &VehiclesView::refreshCounts);
    // The total counts vehicles that the search hides as well, and those can come and go without a
    // change in the model's rows. The counts are therefore refreshed here too.
    connect(m_context, &ModelContext::contentChanged, this, [this](RecordType type) {
        if (type != RecordType::vehicle)
            return;
        refreshCounts();
        refreshFuelChoices();
        // A vehicle deleted elsewhere (a pull, the client's record) takes its pane with it, so that nothing is
        // written into a deleted record.
        if (m_selection && m_selection->isDeleted())
            setSelection(nullptr);
    });
    if (m_navigator) {
        // A request made while the view is hidden stays in the navigator until showEvent takes it.
        connect(m_navigator, &Navigator::vehicleChanged, this, [this] {
            if (isVisible())
                takeRequest();
        });
    }

    refreshFuelChoices();
    refreshCounts();
    refreshDetail();
}

// The header only declares RecordListModel, so the destructor must be defined where its complete
// type is known.
VehiclesView::~VehiclesView() = default;

void VehiclesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for instance when a minimised window
    // returns. Only a show made by the program takes a request.
    if (!event->spontaneous())
        takeRequest();
}

// The search and the filter are cleared first, so that the requested vehicle can be listed by the
// time setSelection looks for its row. The request is dropped at the end and thus served once; if
// that notifies this view again, the null ends the second call at once.
void VehiclesView::takeRequest()
{
    const auto requested = m_navigator ? m_navigator->vehicle() : nullptr;
    if (!requested)
        return;
    m_search->setText(QString());
    setFuel(std::nullopt);
    setSelection(requested);
    m_navigator->setVehicle(nullptr);
}

// Selecting the row may call back into this method through selectedRecordChanged. The inner call
// then finds the row already selected, stores the vehicle and builds the pane, and the outer one
// stops because chosen equals m_selection, so the pane is built once.
void VehiclesView::setSelection(const std::shared_ptr<Vehicle>& vehicle)
{
    const auto chosen = vehicle && !vehicle->isDeleted() ? vehicle : nullptr;
    if (m_list->selectedRecord() != chosen)
        m_list->selectRecord(chosen.get());
    if (chosen == m_selection)
        return;
    m_selection = chosen;
    refreshDetail();
}

void VehiclesView::setFuel(const std::optional<QString>& fuel)
{
    if (fuel != m_fuel) {
        m_fuel = fuel;
        VehicleList::setFuel(*m_model, m_fuel);
        refreshCounts();
    }
    // Runs even when the fuel is unchanged, so that the box shows the filter in force whoever
    // asked for it.
    showFuel();
}

// A fuel no vehicle has any more stays in force, with no entry shown, until the user picks another.
void VehiclesView::showFuel()
{
    // Entry 0 is the one for all fuels, so a fuel sits one place further than in m_fuelChoices:
    // the second choice is entry 2. A fuel that is missing from the choices gives -1, which leaves
    // the box blank.
    int index = 0;
    if (m_fuel) {
        const qsizetype at = m_fuelChoices.indexOf(*m_fuel);
        index = at < 0 ? -1 : int(at) + 1;
    }
    m_fuelFilter->setCurrentIndex(index);
}

void VehiclesView::refreshFuelChoices()
{
    const QStringList choices = VehicleList::fuelChoices(*m_context);
    // The count is tested as well because on the first call both lists may be empty, and the entry
    // for all fuels must still be added.
    if (choices == m_fuelChoices && m_fuelFilter->count() > 0)
        return;
    m_fuelChoices = choices;
    // Clearing and refilling moves the box's index several times. The blocker keeps those steps
    // silent, and showFuel then puts back the entry of the unchanged filter.
    const QSignalBlocker quiet(m_fuelFilter);
    m_fuelFilter->clear();
    m_fuelFilter->addItem(QStringLiteral("Tous les carburants"));
    m_fuelFilter->addItems(m_fuelChoices);
    showFuel();
}

// Makes a new pane or the placeholder and has it replace the one shown. The callback given to the
// pane empties the selection, which leads back here while the pane's own code is still running.
void VehiclesView::refreshDetail()
{
    QWidget* shown = nullptr;
    if (m_selection) {
        shown = new VehicleDetailPane(
            m_environment, m_wiring, m_context, m_navigator, m_selection, [this] { setSelection(nullptr); });
    } else {
        shown = new EmptyStateView(QStringLiteral("Sélectionnez un véhicule"),
            QStringLiteral("Retrouvez ici tous les véhicules de vos clients, avec leurs fichiers et leurs "
                           "interventions. Un véhicule s’ajoute depuis la fiche de son client."),
            QStringLiteral("car.side"));
        shown->setObjectName(QStringLiteral("vehiclePlaceholder"));
    }
    // The pane may be the one asking (its deletion): it leaves once its own call is over.
    ListColumn::replaceDetail(m_detailLayout, m_detail, shown);
}

// The total ignores the search and the filter, while the row count respects them. Passing both
// lets the empty text tell a library without vehicles from a search without a result.
void VehiclesView::refreshCounts()
{
    const qsizetype all = m_context->fetchCount<Vehicle>();
    ListColumn::showList(m_count, all, m_list, m_empty, VehicleList::emptyText(all > 0), m_model->rowCount() > 0);
}
