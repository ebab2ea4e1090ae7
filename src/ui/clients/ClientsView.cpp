/*
 * Shows the list of clients beside the record of the selected one and keeps the two together.
 * Picks in the list, accepted intakes, deletions and the caller's setSelection() all end in
 * select(), which aligns the list, stores the selection and builds the detail anew; its flag
 * decides whether that call announces the change. A deletion goes from confirmDeletion() to
 * deleteConfirmed(), which empties the selection before it hands on the removal. Search, model and
 * store signals lead to refreshCounts(), so the count and the empty text follow both the filter
 * and the data.
 */
#include "ClientsView.h"

#include "clients/ClientDetailView.h"
#include "kit/Avatar.h"
#include "kit/Confirmation.h"
#include "kit/EmptyStateView.h"
#include "kit/Fonts.h"
#include "kit/IconButton.h"
#include "kit/Icons.h"
#include "kit/KitLabel.h"
#include "kit/ListColumn.h"
#include "kit/PageStack.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/RecordListView.h"
#include "kit/SearchField.h"
#include "kit/Theme.h"

#include "library/Library.h"
#include "model/Client.h"
#include "model/ModelContext.h"
#include "queries/ClientList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

void paintRow(QPainter& painter, const QRect& rect, const Client& client)
{
    // The painter is shared with the rest of the list, so the pen, brush, font and hints changed
    // here are put back at the end.
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF avatar(rect.left() + 4, rect.center().y() - 15.5, 32, 32);
    Avatar::paint(painter, avatar, client.initials());

    // The row is laid out from the right, because the capsule's width decides how much room the
    // texts get. In a row from 0 to 299, a count 20 wide makes a capsule from 261 to 293. The
    // texts then run from 46, past the avatar, to 251. Without a count they run on to 293.
    qreal right = rect.right() - 6;
    const QString count = ClientList::vehicleCount(client);
    if (!count.isEmpty()) {
        const QFont font = Fonts::font(10, QFont::Bold);
        const qreal width = QFontMetricsF(font).horizontalAdvance(count) + 12;
        const QRectF capsule(right - width, rect.center().y() - 8, width, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withOpacity(Qt::white, 0.08));
        painter.drawRoundedRect(capsule, 8, 8);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(capsule, Qt::AlignCenter, count);
        right = capsule.left() - 10;
    }
    const qreal left = avatar.right() + 10;
    const QRectF name(left, rect.top() + 5, right - left, 18);
    const QFont nameFont = Fonts::font(13, Fonts::semibold);
    painter.setFont(nameFont);
    painter.setPen(Qt::white);
    // The text is shortened with the metrics of the font it is drawn in; those of another font
    // would cut it too early or too late.
    painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(nameFont).elidedText(client.fullName(), Qt::ElideRight, name.width()));
    const QRectF subtitle(left, name.bottom() + 2, right - left, 15);
    const QFont subtitleFont = Fonts::font(11);
    painter.setFont(subtitleFont);
    painter.setPen(Theme::textSecondary());
    painter.drawText(subtitle, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(subtitleFont).elidedText(ClientList::subtitle(client), Qt::ElideRight, subtitle.width()));
    painter.restore();
}

} // namespace

// The model is made from the context in the initialiser list, so the context must not be null. The
// selection starts empty, and the last call therefore shows the placeholder.
ClientsView::ClientsView(const AppServices& environment, const ScreenWiring& wiring, ModelContext* context,
    std::function<void()> onNewClient, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_wiring(wiring), m_context(context),
      m_model(ClientList::makeModel(*context))
{
    setObjectName(QStringLiteral("clientsView"));
    const ListColumn parts = ListColumn::make(
        this, QStringLiteral("Clients"), columnWidth, QStringLiteral("clientsColumn"), QStringLiteral("clientCount"));
    QWidget* column = parts.column;
    QVBoxLayout* stack = parts.stack;
    QHBoxLayout* title = parts.title;
    m_count = parts.count;
    // The intake sheet calls back through a guarded pointer: its acceptance may end after this screen is gone.
    const auto showIntake = [this] {
        m_wiring.actions.intakeSheet(this, [screen = QPointer<ClientsView>(this)](const QString& uuid) {
            if (screen)
                screen->intakeAccepted(uuid);
        });
    };
    // showIntake calls the action without checking it, so it may be connected only where the
    // action is set. makeIntakeNotice() makes the same check.
    if (m_wiring.actions.intakeSheet) {
        auto* intake = new IconButton(QStringLiteral("link"),
            QStringLiteral("Lien client : vos clients créent leur fiche eux-mêmes"), {}, column);
        intake->setObjectName(QStringLiteral("intakeButton"));
        connect(intake, &QAbstractButton::clicked, this, showIntake);
        title->addWidget(intake);
    }
    auto* add = new QPushButton(column);
    add->setObjectName(QStringLiteral("newClientButton"));
    add->setToolTip(QStringLiteral("Nouveau client"));
    add->setAccessibleName(add->toolTip());
    PrimaryButtonStyle::apply(add, QStringLiteral("plus"));
    connect(add, &QPushButton::clicked, this, [onNewClient = std::move(onNewClient)] {
        if (onNewClient)
            onNewClient();
    });
    title->addWidget(add);

    makeIntakeNotice(column, showIntake);
    // Stays hidden until setPendingRequests() has a text to show.
    m_notice->hide();
    stack->addWidget(m_notice);

    m_search = new SearchField(QStringLiteral("Nom, tél., plaque, VIN…"), column);
    m_search->setObjectName(QStringLiteral("clientSearch"));
    stack->addWidget(m_search);

    m_list = new RecordListView(
        m_model.get(), rowHeight,
        [](QPainter& painter, const QRect& rect, const Record& record, bool) {
            // The cast holds because the model behind this list contains clients only.
            paintRow(painter, rect, static_cast<const Client&>(record));
        },
        column);
    m_list->setObjectName(QStringLiteral("clientList"));
    m_model->setRowText<Client>(&ClientList::rowText);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_empty = parts.addList(m_list, QStringLiteral("clientListEmpty"));
    m_detailLayout = parts.addDetail(this);

    connect(m_search, &SearchField::textChanged, this, [this](const QString& text) {
        // The query goes first, since refreshCounts() reads the number of rows left by the filter.
        m_model->setQuery(text);
        refreshCounts();
    });
    // A click on the selected row shows its record's own page again, over whatever page of it was opened.
    connect(m_list, &QAbstractItemView::clicked, this, [this] {
        if (!m_selection || m_list->selectedRecord() != m_selection || !m_detail)
            return;
        // Only direct children are searched, which finds the record's own stack and not one deeper
        // inside a page. The placeholder has none, so the result may be null.
        if (auto* pages = m_detail->findChild<PageStack*>(QString(), Qt::FindDirectChildrenOnly))
            pages->backToFirst();
    });
    connect(m_list, &RecordListView::selectedRecordChanged, this, [this] {
        const auto picked = std::static_pointer_cast<Client>(m_list->selectedRecord());
        // A search that hides the selected client keeps it selected; a deletion empties the selection.
        if (!picked && m_selection && !m_selection->isDeleted())
            return;
        // A pick in the list is the user's own, so it is announced.
        select(picked, false);
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_list->indexAt(at);
        if (!index.isValid())
            return;
        // The client itself is kept for the menu, not its row: rows may shift while the menu is
        // open.
        const auto client = m_model->at<Client>(index.row());
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("clientRowMenu"));
        // popup() returns at once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        connect(menu->addAction(QStringLiteral("Supprimer le client…")), &QAction::triggered, this,
            [this, client] { confirmDeletion(client); });
        menu->popup(m_list->viewport()->mapToGlobal(at));
    });
    connect(m_model.get(), &QAbstractItemModel::rowsInserted, this, [this] {
        // A client selected before the store listed it (a new one) takes its row as soon as it has one.
        if (m_selection && m_list->selectedRecord() != m_selection)
            m_list->selectRecord(m_selection.get());
        refreshCounts();
    });
    connect(m_model.get(), &QAbstractItemModel::rowsRemoved, this, &ClientsView::refreshCounts);
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, &ClientsView::refreshCounts);
    connect(m_context, &ModelContext::contentChanged, this, [this](RecordType type) {
        if (type == RecordType::client) {
            refreshCounts();
            // Covers a client removed by some other route than this screen's dialog, whose record
            // would otherwise stay on show.
            if (m_selection && m_selection->isDeleted())
                select(nullptr, false);
        }
    });

    refreshCounts();
    refreshDetail();
}

// Must run before the constructor hides the notice and adds it to the column, as it creates
// m_notice.
void ClientsView::makeIntakeNotice(QWidget* column, const std::function<void()>& showIntake)
{
    // Opens the intake sheet; a plain notice of the count where no sheet is assembled.
    m_notice = new QPushButton(column);
    m_notice->setObjectName(QStringLiteral("intakeNotice"));
    m_notice->setFlat(true);
    m_notice->setFocusPolicy(Qt::NoFocus);
    if (m_wiring.actions.intakeSheet) {
        m_notice->setCursor(Qt::PointingHandCursor);
        connect(m_notice, &QPushButton::clicked, this, showIntake);
    } else {
        // Without a sheet to open, the button lets the mouse through and so does not react as if
        // it could be pressed.
        m_notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_notice->setIcon(Icons::icon(u"person.crop.circle.badge.plus", Theme::accent(), 14));
    // The chevron sits at the far right of the notice, past the text.
    auto* chevronRow = new QHBoxLayout(m_notice);
    chevronRow->setContentsMargins(10, 0, 10, 0);
    chevronRow->addStretch(1);
    auto* chevron = new QLabel(m_notice);
    chevron->setObjectName(QStringLiteral("intakeNoticeChevron"));
    // The label lies on top of the button, so it has to let clicks through for the button to
    // receive them.
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Rendered for the pixel ratio of the screen, so the small arrow stays sharp on a dense
    // display.
    chevron->setPixmap(Icons::icon(u"chevron.right", Theme::accent(), 11).pixmap(QSize(11, 11), devicePixelRatioF()));
    chevronRow->addWidget(chevron, 0, Qt::AlignVCenter);
    m_notice->setFont(Fonts::font(12, QFont::Bold));
    // The colours are written with their alpha in front, because the default form of the name
    // leaves it out and the faint fill and border would turn solid. An opacity of 0.4, for
    // instance, is written as 66.
    m_notice->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3;"
                       " border-radius: 8px; padding: 8px 10px; text-align: left; }")
            .arg(Theme::accent().name(QColor::HexArgb), Theme::withOpacity(Theme::accent(), 0.12).name(QColor::HexArgb),
                Theme::withOpacity(Theme::accent(), 0.4).name(QColor::HexArgb)));
}

// The dialog's handler reads members of this class, so the dialog goes before they do. If none is
// open the pointer is null and nothing happens.
ClientsView::~ClientsView()
{
    delete m_deletionDialog;
}

// A client already deleted counts as none, so the detail is never built for it from here.
void ClientsView::setSelection(const std::shared_ptr<Client>& client)
{
    select(client && !client->isDeleted() ? client : nullptr, true);
}

void ClientsView::select(const std::shared_ptr<Client>& client, bool fromOutside)
{
    // Done even when the client is already the selection, because the list may have lost its row
    // to a search in the meantime.
    if (m_list->selectedRecord() != client)
        m_list->selectRecord(client.get());
    // Moving the list can lead back here through selectedRecordChanged. In that case m_selection
    // already holds the client, and this check keeps the detail from being built twice.
    if (client == m_selection)
        return;
    m_selection = client;
    refreshDetail();
    if (!fromOutside)
        emit selectionChanged(client);
}

// The detail is made new for each selection, so a job page opened for one client never carries
// over to the next.
void ClientsView::refreshDetail()
{
    QWidget* shown = nullptr;
    if (m_selection) {
        // The callback lives inside the detail and holds the client weakly, so it does not keep
        // the client alive on its own.
        const std::weak_ptr<Client> client = m_selection;
        shown = new ClientDetailView(m_environment, m_wiring, m_context, m_selection, [this, client] {
            if (const auto asked = client.lock())
                confirmDeletion(asked);
        });
    } else {
        shown = new EmptyStateView(QStringLiteral("Sélectionnez un client"),
            QStringLiteral("Choisissez un client dans la liste ou créez une nouvelle fiche."),
            QStringLiteral("person.crop.rectangle.stack"));
        shown->setObjectName(QStringLiteral("clientPlaceholder"));
    }
    ListColumn::replaceDetail(m_detailLayout, m_detail, shown);
}

void ClientsView::refreshCounts()
{
    // The total ignores the search, while rowCount() follows it. That tells a store without
    // clients from a search without results: with 40 clients and no match, the first test is true
    // and the second false.
    const qsizetype all = m_context->fetchCount<Client>();
    ListColumn::showList(m_count, all, m_list, m_empty, ClientList::emptyText(all > 0), m_model->rowCount() > 0);
}

void ClientsView::setPendingRequests(int count)
{
    const QString text = ClientList::intakeNotice(count);
    m_notice->setText(text);
    // An empty text means there is nothing to announce, and the notice gives up its place in the
    // column.
    m_notice->setVisible(!text.isEmpty());
}

// The listed clients come first, in the order on screen, so they are the first offered to the
// match. If no client matches, the selection stays as it is.
void ClientsView::intakeAccepted(const QString& uuid)
{
    QList<std::shared_ptr<Client>> ordered;
    for (int row = 0; row < m_model->rowCount(); ++row)
        ordered.append(m_model->at<Client>(row));
    // Clients hidden by the search are looked through as well, after the listed ones.
    for (const auto& client : m_context->fetch<Client>())
        if (!ordered.contains(client))
            ordered.append(client);
    if (const auto found = ClientList::acceptedIntake(ordered, uuid))
        select(found, false);
}

void ClientsView::confirmDeletion(const std::shared_ptr<Client>& client)
{
    // The request may come from a menu or a record that was already open when the client was
    // removed elsewhere.
    if (!client || client->isDeleted())
        return;
    // The earlier dialog goes before the new client is noted. Its finished handler clears
    // m_clientToDelete, so the other order could lose the client just asked about.
    delete m_deletionDialog;
    m_clientToDelete = client;
    QMessageBox* dialog
        = Confirmation::dialog(this, ClientList::deletionTitle(*client), ClientList::deletionMessage(*client));
    m_deletionDialog = dialog;
    dialog->setObjectName(QStringLiteral("clientDeletionDialog"));
    // A client with issued documents gets a single button in the reject role. The handler below
    // acts only on a destructive button, so this dialog cannot lead to a deletion.
    if (client->hasIssuedDocuments()) {
        dialog->addButton(ClientList::deletionButton(*client), QMessageBox::RejectRole);
    } else {
        Confirmation::addChoices(dialog, ClientList::deletionButton(*client))
            ->setObjectName(QStringLiteral("confirmDeletion"));
    }
    // The client is forgotten whatever the answer, so a later dialog starts clean. Closing the
    // dialog without a button leaves clickedButton() null and deletes nothing.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (dialog->clickedButton() && dialog->buttonRole(dialog->clickedButton()) == QMessageBox::DestructiveRole)
            deleteConfirmed();
        m_clientToDelete.reset();
    });
    dialog->open();
}

void ClientsView::deleteConfirmed()
{
    // Taken out and cleared in one step, so a second call finds nothing to delete.
    const auto client = std::exchange(m_clientToDelete, nullptr);
    if (!client)
        return;
    // The record on show is replaced while its client is still in the store, so no view of it is
    // left here when the removal happens.
    if (m_selection == client)
        select(nullptr, false);
    ModelContext* context = m_context;
    // The step captures the client and the context but not the screen, so it does not need the
    // screen to exist when it runs. The client may have been removed by then, hence the check.
    m_environment.delay(std::chrono::milliseconds(0), context, [client, context] {
        if (!client->isDeleted())
            Library::remove(client, *context);
    });
}
