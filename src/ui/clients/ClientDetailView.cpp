/*
 * Builds the page of one client as the first page of a stack and keeps it in step with the store
 * without making it again. Store signals pass through concerns(), leave a mark on the vehicles
 * they touch and queue a single refresh(), which compares texts and touches only what differs.
 * build() runs once, from the constructor, and fills its empty widgets through the same show
 * methods that refresh() uses, so first display and update cannot drift apart. The edit and
 * deletion sheets are held one at a time in guarded pointers, and each command deletes the earlier
 * sheet before it opens another.
 */
#include "ClientDetailView.h"

#include "clients/ClientEditor.h"
#include "environment/JobPages.h"
#include "kit/AdaptiveGrid.h"
#include "kit/Avatar.h"
#include "kit/CardModifier.h"
#include "kit/FlowLayout.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/Icons.h"
#include "kit/InfoRow.h"
#include "kit/KitLabel.h"
#include "kit/LeadingColumn.h"
#include "kit/PageStack.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/SectionTitle.h"
#include "kit/Sheet.h"
#include "kit/StatCard.h"
#include "kit/Theme.h"
#include "kit/VehicleDeletion.h"

#include "library/Library.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/Format.h"
#include "platform/Workspace.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

namespace {

// Hands back the label it was given, so that a call can wrap the expression that creates the
// label.
QLabel* selectable(QLabel* label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// The stack and the scroll area come first because build() puts its content into m_scroll. The
// signals can be connected before build(): their handlers only set flags and queue a call, so
// refresh() cannot run until the constructor has returned and the widgets it fills exist.
ClientDetailView::ClientDetailView(const AppServices& environment, const ScreenWiring& wiring, ModelContext* context,
    std::shared_ptr<Client> client, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_wiring(wiring), m_context(context), m_client(std::move(client)),
      m_onDelete(std::move(onDelete))
{
    setObjectName(QStringLiteral("clientDetail"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new PageStack(m_context, this);
    layout->addWidget(m_stack);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("clientRecord"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    QPalette page = m_scroll->palette();
    page.setColor(QPalette::Window, Theme::background());
    m_scroll->setPalette(page);
    // The lambda holds the client and reads the name each time it is called, so it follows a
    // rename, while the second value is the name as it stands now.
    m_stack->push({m_scroll, m_client->fullName(), m_client, {}, [client = m_client] { return client->fullName(); }});

    // The three signals have the same signature, so one loop can tie the same handler to each of
    // them.
    for (auto signal : {&ModelContext::recordChanged, &ModelContext::recordInserted, &ModelContext::recordRemoved})
        connect(m_context, signal, this, [this](Record* record) {
            if (!concerns(record))
                return;
            // A job or file changes what its vehicle's card shows; a removed one has left its owner, whose own
            // change names the card.
            if (const Vehicle* vehicle = vehicleOf(record))
                m_staleVehicles.insert(vehicle);
            // The record is looked at only inside the handler and never kept for the queued call.
            // What stays behind is the vehicle's address, which showVehicles() compares but does
            // not follow.
            scheduleRefresh();
        });
    // Figures and cards wait under a job page and catch up when the record shows again.
    connect(m_stack, &PageStack::currentChanged, this, [this] {
        // A depth of one means that the record is the only page left. Without the check on
        // m_stale, each return from a job page would cost a refresh even when nothing had changed.
        if (m_stale && m_stack->depth() == 1)
            scheduleRefresh();
    });
    build();
}

// Child widgets left to the base class would be destroyed after this class's members, so the
// sheets go first, while the view they call back into is still whole. A sheet that has already
// deleted itself on closing has left its QPointer null, and deleting null does nothing.
ClientDetailView::~ClientDetailView()
{
    delete m_clientEditor;
    delete m_vehicleEditor;
    delete m_vehicleDialog;
}

std::optional<QUrl> ClientDetailView::phoneLink(const QString& phone)
{
    QString digits;
    // "0470 12 34 56" becomes "0470123456". Tabs and non-breaking spaces count as white space too,
    // while signs such as "+" or "/" stay. A phone made of nothing but spaces ends up empty and
    // gives no link.
    for (const QChar c : phone)
        if (!c.isSpace())
            digits += c;
    if (digits.isEmpty())
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    // The decoded mode takes the text literally: a "#" or a "%" in the number is encoded as part
    // of the path instead of being read as URL syntax.
    url.setPath(digits, QUrl::DecodedMode);
    return url.isValid() ? std::optional(url) : std::nullopt;
}

std::optional<QUrl> ClientDetailView::mailLink(const QString& email)
{
    if (email.isEmpty())
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // Set as a literal path for the same reason as the phone: a "?" stays in the address and does
    // not start a query.
    url.setPath(email, QUrl::DecodedMode);
    return url.isValid() ? std::optional(url) : std::nullopt;
}

QString ClientDetailView::sinceLine(const Client& client)
{
    QString line = QStringLiteral("Client depuis le ") + Format::date(client.createdAt(), false);
    if (!client.company().isEmpty())
        line += QStringLiteral(" · ") + client.company();
    return line;
}

QList<std::shared_ptr<Vehicle>> ClientDetailView::vehiclesInOrder(const Client& client)
{
    // This is a copy, so sorting it leaves the client's own order alone. The sort has to be
    // stable: if vehicles with equal dates could trade places between two calls, showVehicles()
    // would move their cards for no reason.
    auto vehicles = client.vehicles();
    std::stable_sort(
        vehicles.begin(), vehicles.end(), [](const auto& a, const auto& b) { return a->createdAt() < b->createdAt(); });
    return vehicles;
}

// The casts rely on type() naming the real class of the record. The result is a bare pointer that
// keeps nothing alive, so it is for immediate use or for comparing addresses.
Vehicle* ClientDetailView::vehicleOf(Record* record)
{
    switch (record->type()) {
    case RecordType::vehicle:
        return static_cast<Vehicle*>(record);
    case RecordType::job:
        return static_cast<Job*>(record)->vehicle().get();
    case RecordType::tuneFile: {
        const auto* file = static_cast<TuneFile*>(record);
        // A file may hang on a vehicle directly or on one of its jobs. The direct owner is tried
        // first, then the job's vehicle, which may itself be missing.
        if (auto vehicle = file->vehicle())
            return vehicle.get();
        return file->job() ? file->job()->vehicle().get() : nullptr;
    }
    default:
        return nullptr;
    }
}

// When in doubt the answer is yes. A needless refresh writes the same figures again and leaves the
// cards as they are, whereas a missed one would leave old values on the page.
bool ClientDetailView::concerns(Record* record) const
{
    switch (record->type()) {
    case RecordType::client:
        // Records are told apart by address, so another client with the same name does not count.
        return record == m_client.get();
    case RecordType::vehicle:
    case RecordType::job:
    case RecordType::tuneFile: {
        // A removed vehicle, job or file has already left its owner; whether it was this client's is not known
        // anymore.
        if (record->isDeleted())
            return true;
        const Vehicle* vehicle = vehicleOf(record);
        return vehicle && vehicle->client() == m_client;
    }
    default:
        return false;
    }
}

// The two flags answer different questions. m_refreshQueued says that a call is already on its
// way, so ten changes in a row lead to one refresh. m_stale says that the page lags behind the
// store, and it outlives a refresh that had to give up because a job page was on top.
void ClientDetailView::scheduleRefresh()
{
    m_stale = true;
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    // The call is tied to this object, so Qt drops it if the view is destroyed before the event
    // loop gets to it.
    QMetaObject::invokeMethod(this, &ClientDetailView::refresh, Qt::QueuedConnection);
}

// The order matters at both ends: stats() and vehiclesSection() create the cards and the layout
// that showFigures() and showVehicles() then fill.
void ClientDetailView::build()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("clientRecordContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(22);
    column->addWidget(header());
    column->addWidget(stats());
    // The box must sit directly in this column, because replace() finds the layout through the
    // box's parent.
    m_infoCards = infoCards();
    column->addWidget(m_infoCards);
    column->addWidget(vehiclesSection());
    // The documents follow the store themselves: vehicles, jobs and files never make them again.
    if (m_wiring.views.clientDocuments)
        column->addWidget(m_wiring.views.clientDocuments(m_client));
    column->addStretch();
    showFigures();
    showVehicles();
    // The 56 is the two side margins of 28 set above, which leaves 1100 for the sections
    // themselves.
    LeadingColumn::install(m_scroll, content, 1100 + 56);
}

void ClientDetailView::refresh()
{
    // Cleared before anything else, so that a change arriving from here on queues a new refresh.
    // The early return below keeps m_stale set, and the stack's currentChanged handler uses it to
    // catch up once the record is the only page again.
    m_refreshQueued = false;
    if (m_client->isDeleted() || m_stack->depth() > 1)
        return;
    m_stale = false;
    // The header takes its new texts in place and only cards whose texts changed are made again: a key typed in the
    // name leaves the cards alone.
    if (headerTexts() != m_headerTexts)
        showHeaderTexts();
    // The three cards share one box and are made again together when any of their texts differs.
    // infoCards() notes the texts it used, so the next comparison starts from what is on screen.
    if (cardTexts() != m_cardTexts)
        replace(m_infoCards, infoCards());
    showFigures();
    showVehicles();
}

// The fresh widget may come without a parent, since the layout adopts it. The old one must still
// be in its parent's own layout when this is called.
void ClientDetailView::replace(QPointer<QWidget>& shown, QWidget* fresh)
{
    QLayout* column = shown->parentWidget()->layout();
    // replaceWidget() hands back the layout item of the old widget and leaves both the item and
    // the widget to the caller, hence one delete for each.
    delete column->replaceWidget(shown, fresh);
    // Refreshes run from a queued call, never inside an event of the part replaced.
    delete shown;
    shown = fresh;
}

// These are the texts refresh() compares. A text added to the header has to be added here too, or
// a change to it would never be shown. The company is part of the since line, so editing it renews
// both the header and the cards.
QStringList ClientDetailView::headerTexts() const
{
    return {m_client->fullName(), m_client->initials(), sinceLine(*m_client)};
}

// The same rule holds for the cards: what infoCards() prints from the client must be listed here,
// or the cards would keep the old text.
QStringList ClientDetailView::cardTexts() const
{
    return {m_client->phone(), m_client->email(), m_client->fullAddress(), m_client->company(), m_client->vatNumber(),
        m_client->notes()};
}

void ClientDetailView::showHeaderTexts()
{
    // The stored spelling is what gets compared; the capitals below are for display only. A
    // correction of upper and lower case therefore still counts as a change, though the large name
    // looks the same.
    m_headerTexts = headerTexts();
    m_avatar->setInitials(m_client->initials());
    m_name->setText(m_client->fullName().toUpper());
    m_since->setText(sinceLine(*m_client));
}

// The avatar and the labels are created empty, and showHeaderTexts() fills them once all three
// exist. Called any earlier, it would follow a null pointer.
QWidget* ClientDetailView::header()
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    m_avatar = new Avatar(QString(), 64, box);
    row->addWidget(m_avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new SectionTitle(QStringLiteral("Fiche client"), QString(), box));
    m_name = selectable(KitLabel::make(QString(), Fonts::font(30, QFont::Black, true), Qt::white, box));
    m_name->setObjectName(QStringLiteral("clientName"));
    // The name and the line under it are read whole, over more lines when the pane is narrow.
    m_name->setWordWrap(true);
    texts->addWidget(m_name);
    m_since = KitLabel::make(QString(), Fonts::font(13), Theme::textSecondary(), box);
    m_since->setObjectName(QStringLiteral("clientSince"));
    m_since->setWordWrap(true);
    texts->addWidget(m_since);
    showHeaderTexts();
    // The texts take the width that is left, so the two buttons stay at the right edge at their
    // own size.
    row->addLayout(texts, 1);
    auto* edit = new QPushButton(QStringLiteral("Modifier"), box);
    edit->setObjectName(QStringLiteral("editClient"));
    GhostButtonStyle::apply(edit, QStringLiteral("pencil"));
    connect(edit, &QPushButton::clicked, this, [this] {
        // open() returns at once, so the editor outlives this handler and deletes itself when
        // closed. An editor from an earlier click goes first, which keeps it to one per view.
        delete m_clientEditor;
        m_clientEditor = new ClientEditor(m_client, this);
        m_clientEditor->setAttribute(Qt::WA_DeleteOnClose);
        m_clientEditor->open();
    });
    row->addWidget(edit);
    auto* more = new QToolButton(box);
    more->setObjectName(QStringLiteral("clientMenu"));
    more->setToolTip(QStringLiteral("Plus d’actions"));
    more->setAccessibleName(more->toolTip());
    more->setAutoRaise(true);
    more->setFixedWidth(30);
    more->setIcon(Icons::icon(u"ellipsis", Theme::textSecondary(), 14));
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    auto* remove = menu->addAction(QStringLiteral("Supprimer le client…"));
    remove->setObjectName(QStringLiteral("deleteClient"));
    connect(remove, &QAction::triggered, this, [this] {
        // Calling an empty std::function would throw, so a view made without the callback simply
        // does nothing here.
        if (m_onDelete)
            m_onDelete();
    });
    more->setMenu(menu);
    row->addWidget(more);
    return box;
}

QWidget* ClientDetailView::stats()
{
    // In one row while each figure has the room to be read whole, otherwise on two.
    auto* box = new AdaptiveGrid(150, 12);
    // The position given here is the one showFigures() writes to: 0 for vehicles, 1 for jobs, 2
    // for files and 3 for revenue. The two lists must be changed together.
    const auto add = [&](int index, const QString& name, const QString& title, const QString& icon, bool accent) {
        auto* card = new StatCard(title, QString(), icon, accent, box);
        card->setObjectName(name);
        box->addItem(card);
        m_figures[index] = card;
    };
    add(0, QStringLiteral("vehicleCount"), QStringLiteral("Véhicules"), QStringLiteral("car.fill"), false);
    add(1, QStringLiteral("jobCount"), QStringLiteral("Interventions"), QStringLiteral("wrench.and.screwdriver.fill"),
        false);
    add(2, QStringLiteral("fileCount"), QStringLiteral("Fichiers"), QStringLiteral("doc.on.doc.fill"), false);
    add(3, QStringLiteral("revenue"), QStringLiteral("Chiffre d'affaires"), QStringLiteral("eurosign"), true);
    return box;
}

void ClientDetailView::showFigures()
{
    // Files are counted through the vehicles, so two vehicles with 3 and 2 files show 5, and a
    // client without vehicles shows 0.
    qsizetype files = 0;
    for (const auto& vehicle : m_client->vehicles())
        files += vehicle->allFiles().size();
    m_figures[0]->setValue(QString::number(m_client->vehicles().size()));
    m_figures[1]->setValue(QString::number(m_client->jobs().size()));
    m_figures[2]->setValue(QString::number(files));
    m_figures[3]->setValue(Format::euro(m_client->totalRevenue()));
}

// Without a URL there is no button at all, and block() in infoCards() accepts the null. The button
// is made without a parent and gets one from the layout it is added to, so a caller must place
// what it receives.
QWidget* ClientDetailView::linkButton(const QString& objectName, const QString& text, const std::optional<QUrl>& url)
{
    if (!url)
        return nullptr;
    auto* link = new QPushButton(text);
    link->setObjectName(objectName);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setFont(Fonts::font(10));
    link->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-align: left; padding: 0; }")
                            .arg(Theme::accent().name()));
    // The URL is copied into the handler because the parameter may refer to a temporary of the
    // caller, gone long before the click.
    connect(link, &QPushButton::clicked, this, [this, target = *url] { openUrl(target); });
    return link;
}

void ClientDetailView::openUrl(const QUrl& url)
{
    // The workspace has priority over the plain function. With neither of them set, a click on the
    // link has no effect.
    if (m_environment.workspace)
        m_environment.workspace->openUrl(url);
    else if (m_environment.openUrl)
        m_environment.openUrl(url);
}

QWidget* ClientDetailView::infoCards()
{
    // Noted before the cards are made, so that m_cardTexts matches what they print.
    m_cardTexts = cardTexts();
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    const auto makeCard = [&](const QString& name, const QString& title, const QString& icon) {
        auto* card = new CardModifier(16, box);
        card->setObjectName(name);
        card->contentLayout()->setSpacing(12);
        auto* heading = new SectionTitle(title, icon, card);
        card->contentLayout()->addWidget(heading);
        // The card is never narrower than its title.
        const QMargins padding = card->contentLayout()->contentsMargins();
        // For example, a heading 120 wide between margins of 16 on each side gives a minimum of
        // 152.
        card->setMinimumWidth(heading->sizeHint().width() + padding.left() + padding.right());
        row->addWidget(card, 1);
        return card;
    };

    auto* contact
        = makeCard(QStringLiteral("contactCard"), QStringLiteral("Coordonnées"), QStringLiteral("phone.fill"));
    // The card is the widest of the three, for an address that is read whole. The phone number and the e-mail
    // address stand side by side, or the address under the number when the card is too narrow for both; a long
    // address wraps.
    row->setStretchFactor(contact, 2);
    auto* pairBox = new QWidget(contact);
    auto* pair = new FlowLayout(pairBox, 16, 10);
    pair->setContentsMargins(0, 0, 0, 0);
    const auto block = [&](const QString& label, const QString& value, QWidget* link) {
        auto* holder = new QWidget(pairBox);
        auto* stack = new QVBoxLayout(holder);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(3);
        stack->addWidget(new InfoRow(label, value, holder));
        if (link)
            stack->addWidget(link, 0, Qt::AlignLeft);
        pair->addWidget(holder);
    };
    block(QStringLiteral("Téléphone"), m_client->phone(),
        linkButton(QStringLiteral("callLink"), QStringLiteral("Appeler"), phoneLink(m_client->phone())));
    block(QStringLiteral("E-mail"), m_client->email(),
        linkButton(QStringLiteral("mailLink"), QStringLiteral("Écrire"), mailLink(m_client->email())));
    contact->contentLayout()->addWidget(pairBox);
    contact->contentLayout()->addWidget(new InfoRow(QStringLiteral("Adresse"), m_client->fullAddress(), contact));
    // Takes up the spare height when a neighbouring card is taller, so the rows stay together
    // under the title.
    contact->contentLayout()->addStretch();

    auto* billing
        = makeCard(QStringLiteral("billingCard"), QStringLiteral("Facturation"), QStringLiteral("building.2.fill"));
    billing->contentLayout()->addWidget(new InfoRow(QStringLiteral("Société"), m_client->company(), billing));
    billing->contentLayout()->addWidget(new InfoRow(QStringLiteral("N° TVA"), m_client->vatNumber(), billing));
    billing->contentLayout()->addStretch();

    auto* notes = makeCard(QStringLiteral("notesCard"), QStringLiteral("Notes"), QStringLiteral("note.text"));
    // The placeholder exists only in the label. The client's notes stay empty, and the muted
    // colour sets it apart from a real note.
    const bool empty = m_client->notes().isEmpty();
    auto* text = selectable(KitLabel::make(empty ? QStringLiteral("Aucune note") : m_client->notes(), Fonts::font(13),
        empty ? Theme::textMuted() : QColor(Qt::white), notes));
    text->setObjectName(QStringLiteral("clientNotes"));
    text->setWordWrap(true);
    notes->contentLayout()->addWidget(text);
    notes->contentLayout()->addStretch();
    return box;
}

QWidget* ClientDetailView::vehiclesSection()
{
    auto* box = new QWidget;
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->addWidget(new SectionTitle(QStringLiteral("Véhicules"), QStringLiteral("car.fill"), box));
    top->addStretch();
    auto* add = new QPushButton(QStringLiteral("Ajouter un véhicule"), box);
    add->setObjectName(QStringLiteral("addVehicle"));
    PrimaryButtonStyle::apply(add, QStringLiteral("plus"));
    connect(add, &QPushButton::clicked, this, &ClientDetailView::addVehicle);
    top->addWidget(add);
    stack->addLayout(top);

    // The cards get a layout of their own, below the heading. That way a card's index in the
    // layout equals its index in the list, which showVehicles() counts on.
    m_vehicleColumn = new QVBoxLayout;
    m_vehicleColumn->setContentsMargins(0, 0, 0, 0);
    m_vehicleColumn->setSpacing(stack->spacing());
    stack->addLayout(m_vehicleColumn);
    return box;
}

// Matches the cards on screen with the client's vehicles. With cards for A, B and C and a client
// who now has B, C and D, the cards of B and C are kept, D gets a new one and A's is deleted; then
// B and C are found at 0 and 1, and D is inserted at 2.
void ClientDetailView::showVehicles()
{
    if (!m_wiring.views.vehicleCard)
        return;
    const auto vehicles = vehiclesInOrder(*m_client);
    QHash<const Vehicle*, ShownCard> shown;
    for (const ShownCard& card : std::as_const(m_vehicleCards))
        shown.insert(card.vehicle.get(), card);
    QList<ShownCard> cards;
    for (const auto& vehicle : vehicles) {
        // take() also removes the entry, so what remains in the hash afterwards is what has to go.
        // For a vehicle without a card it returns an empty one, recognised by its missing widget.
        ShownCard card = shown.take(vehicle.get());
        if (!card.view.widget)
            card = vehicleCard(vehicle);
        else if (m_staleVehicles.contains(vehicle.get()))
            card.view.refresh();
        cards << card;
    }
    // Cleared as a whole, including vehicles that have no card here, such as one removed from
    // another client.
    m_staleVehicles.clear();
    // What is left are the cards of vehicles the client no longer has; refreshes run from a queued call, never inside
    // an event of a card.
    for (const ShownCard& gone : std::as_const(shown))
        delete gone.view.widget;
    // The card saying there is none occupies a place in the same column, so it goes before the
    // indexes are compared.
    if (!cards.isEmpty())
        delete m_noVehicle;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        QWidget* widget = cards.at(i).view.widget;
        // A card already in its place is left alone. A new one is not in the layout yet, gives -1
        // and so is always inserted.
        if (m_vehicleColumn->indexOf(widget) == i)
            continue;
        m_vehicleColumn->removeWidget(widget);
        m_vehicleColumn->insertWidget(int(i), widget);
    }
    m_vehicleCards = cards;
    // The check on m_noVehicle keeps repeated refreshes of a client without vehicles from stacking
    // up several of these cards.
    if (cards.isEmpty() && !m_noVehicle) {
        auto* text = KitLabel::make(
            QStringLiteral("Aucun véhicule. Ajoutez le véhicule du client pour enregistrer ses reprogrammations."),
            Fonts::font(13), Theme::textMuted(), nullptr);
        text->setObjectName(QStringLiteral("noVehicle"));
        text->setWordWrap(true);
        m_noVehicle = card(text, 16);
        m_vehicleColumn->addWidget(m_noVehicle);
    }
}

ClientDetailView::ShownCard ClientDetailView::vehicleCard(const std::shared_ptr<Vehicle>& vehicle)
{
    // The commands hold the vehicle weakly, so a card's closures do not keep it alive by
    // themselves.
    const std::weak_ptr<Vehicle> weak = vehicle;
    // The card's commands act on its vehicle while it is still in the store.
    const auto onShown = [weak](auto action) {
        // Turns an action that takes a vehicle into one without arguments. The lock keeps the
        // vehicle alive while the action runs, even if the action removes its card.
        return [weak, action] {
            if (const auto alive = weak.lock(); alive && !alive->isDeleted())
                action(alive);
        };
    };
    VehicleCardActions actions;
    // The edit command is set only where an editor is wired, and the open command below only where
    // job pages are available; otherwise they stay empty.
    if (m_wiring.views.vehicleEditor)
        actions.onEdit = onShown([this](const auto& target) { editVehicle(target); });
    actions.onDelete = onShown([this](const auto& target) { confirmVehicleDeletion(target); });
    actions.onNewJob = onShown([this](const auto& target) { newJob(target); });
    if (JobPages::available(m_wiring))
        actions.onOpenJob = [this](const std::shared_ptr<Job>& job) { openJob(job); };
    // The parent is the section's box, which the column knows only because vehiclesSection() has
    // already nested it in the box's layout.
    return {vehicle, m_wiring.views.vehicleCard(vehicle, std::move(actions), m_vehicleColumn->parentWidget())};
}

void ClientDetailView::addVehicle()
{
    auto vehicle = std::make_shared<Vehicle>();
    // The vehicle joins the client before its editor opens, so the form works on a record that
    // already has its owner.
    m_client->appendVehicle(vehicle);
    editVehicle(vehicle);
    // The sheet receives the vehicle together with the step that removes it. That step captures
    // the context and not the view, so it does not depend on the view still being there. Where no
    // editor is wired the cast gives null and this is skipped.
    if (auto* sheet = qobject_cast<Sheet*>(m_vehicleEditor.data()))
        sheet->dropWhenUnchanged(vehicle, [vehicle, context = m_context] { Library::remove(vehicle, *context); });
}

void ClientDetailView::editVehicle(const std::shared_ptr<Vehicle>& vehicle)
{
    if (!m_wiring.views.vehicleEditor)
        return;
    // Deleted before the factory runs, so two vehicle editors never stand side by side. The
    // factory has to return a dialog, since the result is used without a check.
    delete m_vehicleEditor;
    m_vehicleEditor = m_wiring.views.vehicleEditor(vehicle, this);
    m_vehicleEditor->setAttribute(Qt::WA_DeleteOnClose);
    m_vehicleEditor->open();
}

void ClientDetailView::newJob(const std::shared_ptr<Vehicle>& vehicle)
{
    auto job = std::make_shared<Job>();
    job->setMileage(vehicle->mileage());
    // The job is attached before its page opens, so the page finds its vehicle. A refresh queued
    // by this change runs later, sees the job page on top and waits for the return to the record.
    vehicle->appendJob(job);
    openJob(job);
}

void ClientDetailView::openJob(const std::shared_ptr<Job>& job)
{
    JobPages::open(*m_stack, m_environment, m_wiring, *m_context, job);
}

void ClientDetailView::confirmVehicleDeletion(const std::shared_ptr<Vehicle>& vehicle)
{
    delete m_vehicleDialog;
    // The handler shares ownership of the vehicle, so it is still there when the answer comes. It
    // may have been removed from the store while the question was open, hence the check before
    // removing it.
    m_vehicleDialog = VehicleDeletion::ask(this, [this, doomed = vehicle] {
        if (!doomed->isDeleted())
            Library::remove(doomed, *m_context);
    });
}
