/*
 * Lets the user choose one vehicle from a searchable list and hands it to a callback. The query
 * model is the source: refreshHits copies its hits into m_hits, chooses which stacked pages show,
 * and emits hitsChanged, upon which the list's own model takes the same hits. Typing refreshes at
 * once, while changes reported by the query model are gathered into one queued refresh. A click
 * and Return both end in pick, which closes the sheet before it calls back.
 */
#include "VehiclePickerSheet.h"

#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/KitLabel.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/Text.h"
#include "queries/RecordListModel.h"
#include "queries/VehicleList.h"
#include "queries/VehiclePicker.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>

namespace {

// Includes the 2 pixels that paint leaves free under a row's background, so the visible card is 42
// high.
constexpr int rowHeight = 44;

// The rows shown: a copy of the hits, read again as a whole when they change.
class VehicleHitsModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The reset brackets the assignment, so the view drops what it knew of the old rows and reads
    // the new ones from scratch. An index kept from before the call must not be used after it.
    void setHits(const QList<std::shared_ptr<Vehicle>>& hits)
    {
        beginResetModel();
        m_hits = hits;
        endResetModel();
    }
    // Gives null for a row outside the list, and so for an invalid index too, whose row is -1.
    // data, paint and pick each test for that null.
    std::shared_ptr<Vehicle> at(int row) const { return row >= 0 && row < m_hits.size() ? m_hits.at(row) : nullptr; }

    // A valid parent is itself a row, and rows of a flat list have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_hits.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto vehicle = at(index.row());
        if (!vehicle)
            return {};
        // The delegate paints the subtitle and plate itself, so assistive tools would not find
        // them in the display role, which holds the name alone. They get the whole row as one text
        // here.
        if (role == Qt::AccessibleTextRole)
            return Text::joinPresent(
                {vehicle->displayName(), VehicleList::subtitle(*vehicle), vehicle->plate().toUpper()},
                QStringLiteral(", "));
        if (role != Qt::DisplayRole)
            return {};
        return vehicle->displayName();
    }

private:
    QList<std::shared_ptr<Vehicle>> m_hits;
};

// Paints from the vehicle itself and not from the model's roles, which is why it keeps a pointer
// to the concrete model.
class VehicleHitDelegate final : public QStyledItemDelegate {
public:
    explicit VehicleHitDelegate(const VehicleHitsModel* model, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

    // Lays a row out from both ends: the icon at the left, the plate at the right if there is one,
    // then the name above the subtitle in the width that remains.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto vehicle = m_model->at(index.row());
        if (!vehicle)
            return;
        // The view uses the same painter for other rows, so the pen, brush, fonts and hints set
        // here must be undone by the restore at the end. The early return for a null vehicle comes
        // before this save and keeps the pair balanced.
        painter->save();
        painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QRectF row = QRectF(option.rect).adjusted(0, 0, 0, -2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::withOpacity(Qt::white, 0.03));
        painter->drawRoundedRect(row, 7, 7);
        // In a row 44 high the card is 42 and the content 28. The two lines of text take 16 + 1 +
        // 13 = 30, so the subtitle's box reaches 2 pixels into the card's bottom margin of 7.
        const QRectF content = row.adjusted(10, 7, -10, -7);
        Icons::paint(*painter, QRectF(content.left(), content.top(), 20, content.height()), u"car.side.fill",
            Theme::accent(), 14);
        qreal right = content.right();
        if (!vehicle->plate().isEmpty()) {
            const QFont mono = Fonts::monospaced(10, QFont::Bold);
            const QString plate = vehicle->plate().toUpper();
            // A plate takes its own width up to 160 pixels and is elided beyond that. One 60 wide
            // moves the right limit of the name and subtitle in by 60 + 12 = 72 pixels; without a
            // plate they run to the content's edge.
            const qreal width = std::min(QFontMetricsF(mono).horizontalAdvance(plate), 160.0);
            painter->setFont(mono);
            painter->setPen(Theme::textMuted());
            painter->drawText(QRectF(right - width, content.top(), width, content.height()),
                Qt::AlignRight | Qt::AlignVCenter, QFontMetricsF(mono).elidedText(plate, Qt::ElideRight, width));
            right -= width + 12;
        }
        const qreal left = content.left() + 20 + 12;
        const QFont nameFont = Fonts::font(13, Fonts::semibold);
        painter->setFont(nameFont);
        painter->setPen(Qt::white);
        const QRectF name(left, content.top(), right - left, 16);
        painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(nameFont).elidedText(vehicle->displayName(), Qt::ElideRight, name.width()));
        const QFont lineFont = Fonts::font(11);
        painter->setFont(lineFont);
        painter->setPen(Theme::textMuted());
        const QRectF line(left, name.bottom() + 1, right - left, 13);
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(lineFont).elidedText(VehicleList::subtitle(*vehicle), Qt::ElideRight, line.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), rowHeight};
    }

private:
    // Not owned: the sheet is the model's parent, and the delegate belongs to the list.
    const VehicleHitsModel* m_model;
};

// The picker's own search box: bordered in the accent, with no clear button.
class SearchBox final : public QWidget {
public:
    // Takes over a line edit made by the caller: it becomes a child of this box, loses its frame
    // and gets a transparent base, so that the card painted below shows through it.
    explicit SearchBox(QLineEdit* line, QWidget* parent) : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(6);
        row->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), &Theme::textMuted, 14, this));
        line->setParent(this);
        line->setFrame(false);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        line->setPalette(palette);
        row->addWidget(line, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::withOpacity(Theme::accent(), 0.6), 1));
        painter.setBrush(Theme::card());
        // The inset of half a pixel centres the 1 pixel pen on whole pixels, which keeps the
        // border sharp and inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

} // namespace

// Builds the widgets, then the connections, then fills the list once. The order in which pages are
// added matters, because refreshHits chooses them by number: in m_pages 0 is the message and 1 the
// search, in m_results 0 is the list and 1 the text for no hit.
VehiclePickerSheet::VehiclePickerSheet(
    ModelContext* context, std::function<void(const std::shared_ptr<Vehicle>&)> onPick, QWidget* parent)
    : Sheet(sheetSize,
        {QStringLiteral("Nouvelle intervention"), QStringLiteral("bolt.fill"),
            [] { return QStringLiteral("POUR QUEL VÉHICULE ?"); }},
        parent),
      m_onPick(std::move(onPick)), m_model(VehiclePicker::makeModel(*context))
{
    setObjectName(QStringLiteral("vehiclePicker"));
    auto* cancel = addButton(QStringLiteral("Annuler"), ButtonRole::plain);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Rejecting does not pass through pick, so the callback is not called.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_pages = new QStackedWidget;
    m_pages->setObjectName(QStringLiteral("pickerPages"));

    auto* nothing = new QWidget;
    auto* nothingColumn = new QVBoxLayout(nothing);
    nothingColumn->setContentsMargins(20, 20, 20, 20);
    auto* message = KitLabel::make(QStringLiteral("Créez d’abord le client et son véhicule (rubrique Clients), puis "
                                                  "ajoutez l’intervention."),
        Fonts::font(13), Theme::textSecondary(), nothing);
    message->setObjectName(QStringLiteral("noVehicle"));
    message->setWordWrap(true);
    nothingColumn->addWidget(message);
    nothingColumn->addStretch(1);
    m_pages->addWidget(nothing);

    auto* search = new QWidget;
    auto* searchColumn = new QVBoxLayout(search);
    searchColumn->setContentsMargins(0, 0, 0, 0);
    searchColumn->setSpacing(0);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("pickerSearch"));
    m_search->setPlaceholderText(QStringLiteral("Plaque, marque, VIN, client…"));
    m_search->setAccessibleName(QStringLiteral("Rechercher"));
    auto* boxHolder = new QWidget(search);
    auto* boxMargin = new QVBoxLayout(boxHolder);
    boxMargin->setContentsMargins(16, 16, 16, 16);
    boxMargin->addWidget(new SearchBox(m_search, boxHolder));
    searchColumn->addWidget(boxHolder);

    m_results = new QStackedWidget(search);
    auto* hitsModel = new VehicleHitsModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("pickerList"));
    m_list->setAccessibleName(QStringLiteral("Véhicules"));
    m_list->setModel(hitsModel);
    m_list->setItemDelegate(new VehicleHitDelegate(hitsModel, m_list));
    // The delegate gives each row the same height, so the view may measure one row and use its
    // size for the rest.
    m_list->setUniformItemSizes(true);
    // A click counts as the choice itself, so no row needs to stay selected. Without focus on the
    // list, the keyboard stays with the search box, where Return takes the first hit.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setCursor(Qt::PointingHandCursor);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    auto* listHolder = new QWidget;
    auto* listMargin = new QVBoxLayout(listHolder);
    listMargin->setContentsMargins(10, 0, 10, 12);
    listMargin->addWidget(m_list);
    m_results->addWidget(listHolder);
    auto* noHitHolder = new QWidget;
    auto* noHitColumn = new QVBoxLayout(noHitHolder);
    noHitColumn->setContentsMargins(20, 10, 20, 12);
    m_noHit
        = KitLabel::make(QStringLiteral("Aucun véhicule trouvé."), Fonts::font(12), Theme::textMuted(), noHitHolder);
    m_noHit->setObjectName(QStringLiteral("noHit"));
    m_noHit->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    noHitColumn->addWidget(m_noHit);
    noHitColumn->addStretch(1);
    m_results->addWidget(noHitHolder);
    searchColumn->addWidget(m_results, 1);
    m_pages->addWidget(search);
    replaceBody(m_pages);

    // The refresh is direct, so that Return pressed right after a letter acts on the hits of the
    // text now shown. A refresh queued by the model's signals during setQuery still runs later and
    // reads the hits again.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model->setQuery(text);
        refreshHits();
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        if (!m_hits.isEmpty())
            pick(m_hits.first());
    });
    connect(m_list, &QListView::clicked, this,
        [this, hitsModel](const QModelIndex& index) { pick(hitsModel->at(index.row())); });
    // Changes in the model go through the queue: one change of the data may come as several of
    // these signals, and refreshing inside each would rebuild the list as many times.
    connect(m_model.get(), &QAbstractItemModel::rowsInserted, this, &VehiclePickerSheet::scheduleRefresh);
    connect(m_model.get(), &QAbstractItemModel::rowsRemoved, this, &VehiclePickerSheet::scheduleRefresh);
    connect(m_model.get(), &QAbstractItemModel::rowsMoved, this, &VehiclePickerSheet::scheduleRefresh);
    connect(m_model.get(), &QAbstractItemModel::dataChanged, this, &VehiclePickerSheet::scheduleRefresh);
    connect(m_model.get(), &QAbstractItemModel::layoutChanged, this, &VehiclePickerSheet::scheduleRefresh);
    // Must be connected before the first refreshHits below, or the list would stay empty until the
    // next change.
    connect(this, &VehiclePickerSheet::hitsChanged, this, [this, hitsModel] { hitsModel->setHits(m_hits); });
    refreshHits();
}

// Defined here because the header only declares RecordListModel, and the unique_ptr needs the
// complete type to delete it.
VehiclePickerSheet::~VehiclePickerSheet() = default;

void VehiclePickerSheet::showEvent(QShowEvent* event)
{
    Sheet::showEvent(event);
    m_search->setFocus(Qt::OtherFocusReason);
}

// The first signal sets the flag and queues a call, and later ones return until refreshHits has
// run. Three signals in a row thus lead to one refresh, once control is back in the event loop.
void VehiclePickerSheet::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(this, &VehiclePickerSheet::refreshHits, Qt::QueuedConnection);
}

// Without records the message page shows. With records but no hit the search page shows its text
// for no hit, and with hits its list. The signal goes out last, since its receivers read m_hits.
void VehiclePickerSheet::refreshHits()
{
    // Cleared first, so that a change reported from here on queues a new refresh.
    m_refreshQueued = false;
    m_hits = VehiclePicker::hits(*m_model);
    m_pages->setCurrentIndex(m_model->hasRecords() ? 1 : 0);
    m_results->setCurrentIndex(m_hits.isEmpty() ? 1 : 0);
    emit hitsChanged();
}

void VehiclePickerSheet::pick(const std::shared_ptr<Vehicle>& vehicle)
{
    // Stops a second click or Return after the first pick, and the null that the hits model gives
    // for a row it does not have.
    if (m_picked || !vehicle)
        return;
    // Set before accept, so that nothing set off by the closing can pick again.
    m_picked = true;
    const auto onPick = m_onPick;
    accept();
    if (onPick)
        onPick(vehicle);
}
