/*
 * Builds the footer's column once, then rewrites the parts that change when a signal says so. The
 * constructor makes the fixed widgets and two empty slots, connects the store, the update check
 * and the session, and ends with a first run of the three refresh methods. The file figures and
 * the update button are updated in place, while the account row is thrown away and built anew when
 * the session changes, with its menu refilled. The synchronisation row comes and goes separately
 * through setSyncEngine. Both paths end in orderTabs, which chains whichever of the two rows
 * exist.
 */
#include "SidebarFooter.h"

#include "kit/Avatar.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/IconButton.h"
#include "kit/Icons.h"
#include "kit/KitLabel.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"
#include "shell/SyncStatusRow.h"
#include "shell/UpdateOffer.h"

#include "account/AuthStore.h"
#include "account/ServerLink.h"
#include "account/UpdateCheck.h"
#include "model/ModelContext.h"
#include "platform/ByteCount.h"
#include "platform/PlatformWords.h"
#include "platform/Text.h"
#include "platform/Workspace.h"
#include "queries/FileTotals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A hairline one pixel high, in white at 18/255, about 7 % opacity, so it tints whatever
// background lies under it.
QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 18); border: none;"));
    return line;
}

// The local mode's badge: a computer on an accent disc.
class LocalBadge : public QWidget {
public:
    // The accent is read in paintEvent, not stored, so a theme change needs nothing more than the
    // repaint asked for here.
    explicit LocalBadge(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("localBadge"));
        setFixedSize(30, 30);
        Theme::repaintOnChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::accent());
        painter.drawEllipse(rect());
        Icons::paint(painter, rect(), u"desktopcomputer", Theme::onAccent(), 15);
    }
};

// The status dot before the account row's subtitle.
class Dot : public QWidget {
public:
    // The colour is fixed for the dot's life: a change of status reaches the screen through a new
    // account row with a new dot.
    Dot(QColor colour, QWidget* parent) : QWidget(parent), m_colour(colour) { setFixedSize(6, 6); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(rect());
    }

private:
    QColor m_colour;
};

// Adds a line of plain information to the menu: disabled, it can be read but not chosen. The menu
// owns the action, so clear() removes it with the others.
QAction* textLine(QMenu* menu, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setEnabled(false);
    return action;
}

} // namespace

// The menu belongs to the footer, not to the account row: the row is replaced when the session
// changes, while a pointer got from accountMenu() stays good as long as the footer lives.
SidebarFooter::SidebarFooter(const AppServices& environment, ModelContext* context, Actions actions, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_context(context), m_actions(std::move(actions)),
      m_accountMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("sidebarFooter"));
    m_accountMenu->setObjectName(QStringLiteral("accountMenu"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(8);

    layout->addWidget(separator(this));

    auto* files = new QHBoxLayout;
    files->setSpacing(8);
    files->addWidget(new SymbolView(
        QStringLiteral("externaldrive.fill"), [] { return Theme::accent(); }, 14, this));
    auto* figures = new QVBoxLayout;
    figures->setSpacing(1);
    m_fileCount = KitLabel::make(QString(), Fonts::font(11, Fonts::semibold), Qt::white, this);
    m_fileCount->setObjectName(QStringLiteral("fileCount"));
    m_fileSize = KitLabel::make(QString(), Fonts::font(10), Theme::textMuted(), this);
    m_fileSize->setObjectName(QStringLiteral("fileSize"));
    figures->addWidget(m_fileCount);
    figures->addWidget(m_fileSize);
    files->addLayout(figures);
    files->addStretch(1);
    auto* reveal = new IconButton(QStringLiteral("folder"),
        QStringLiteral("Afficher la bibliothèque dans le ") + PlatformWords::text(PlatformWords::Word::fileManager),
        std::nullopt, this);
    reveal->setObjectName(QStringLiteral("revealLibrary"));
    // The folder is looked up at the click, not when the footer is made. It is created first if
    // need be, since a file manager has nothing to show for a missing path; without a workspace
    // service it is opened as a file URL.
    connect(reveal, &QAbstractButton::clicked, this, [this] {
        const QString folder = m_context ? m_context->folder() : m_environment.applicationFolder;
        QDir().mkpath(folder);
        if (m_environment.workspace)
            m_environment.workspace->reveal(folder);
        else
            m_environment.openUrl(QUrl::fromLocalFile(folder));
    });
    files->addWidget(reveal);
    layout->addLayout(files);

    m_update = new QPushButton(this);
    m_update->setObjectName(QStringLiteral("updateButton"));
    PrimaryButtonStyle::apply(m_update, QStringLiteral("arrow.down.circle.fill"));
    m_update->setToolTip(QStringLiteral(
        "Installe la nouvelle version et relance MERVALON (sinon elle s’installe toute seule à la fermeture)"));
    // window() is asked for at the click: while the constructor runs, the footer may not be in the
    // main window yet and would name another top-level widget.
    connect(m_update, &QPushButton::clicked, this, [this] {
        if (m_environment.updater)
            UpdateOffer::run(*m_environment.updater, window());
    });
    layout->addWidget(m_update);

    m_backup = new QPushButton(QStringLiteral("Sauvegarde complète"), this);
    m_backup->setObjectName(QStringLiteral("backupButton"));
    GhostButtonStyle::apply(m_backup, QStringLiteral("arrow.down.doc.fill"));
    connect(m_backup, &QPushButton::clicked, this, [this] {
        if (m_actions.backup)
            m_actions.backup();
    });
    layout->addWidget(m_backup);

    layout->addWidget(separator(this));

    // The two slots are empty layouts that hold a place in the column: a row made later lands
    // above the version line instead of at the end.
    m_syncSlot = new QVBoxLayout;
    m_syncSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_syncSlot);

    m_accountSlot = new QVBoxLayout;
    m_accountSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_accountSlot);

    auto* version
        = KitLabel::make(QStringLiteral("Version ") + appVersion(), Fonts::font(10), Theme::textMuted(), this);
    version->setObjectName(QStringLiteral("versionLine"));
    version->setAlignment(Qt::AlignHCenter);
    version->setContentsMargins(0, 2, 0, 0);
    layout->addWidget(version);

    // A change to another record type is passed over, which leaves the shown figures as they were.
    if (m_context) {
        connect(m_context, &ModelContext::contentChanged, this, [this](RecordType type) {
            if (type == RecordType::tuneFile)
                refreshFiles();
        });
    }
    if (m_environment.updateCheck)
        connect(m_environment.updateCheck, &UpdateCheck::availableChanged, this, &SidebarFooter::refreshUpdate);
    if (AuthStore* auth = m_environment.auth) {
        connect(auth, &AuthStore::phaseChanged, this, &SidebarFooter::refreshAccount);
        connect(auth, &AuthStore::userChanged, this, &SidebarFooter::refreshAccount);
        connect(auth, &AuthStore::offlineChanged, this, &SidebarFooter::refreshAccount);
    }
    // The signals above tell of later changes, so the first display is asked for here, once the
    // widgets that the refreshes write to exist. Until refreshUpdate runs, the update button has
    // no text and is not hidden.
    refreshFiles();
    refreshUpdate();
    refreshAccount();
}

SyncStatusRow* SidebarFooter::syncRow() const
{
    return m_syncRow;
}

void SidebarFooter::setSyncEngine(SyncEngine* engine)
{
    // The old row is deleted at once, which also takes it out of its layout. m_syncRow is a
    // QPointer: it is already null if the row deleted itself because its engine went, and deleting
    // null does nothing.
    delete m_syncRow;
    m_syncRow = engine ? new SyncStatusRow(engine, this) : nullptr;
    if (m_syncRow)
        m_syncSlot->addWidget(m_syncRow);
    orderTabs();
}

// Called after either row changes, as they can come in any order. With no synchronisation row the
// account button follows the backup directly; with one, it follows that row. A missing widget is
// skipped, since setTabOrder needs two real ones.
void SidebarFooter::orderTabs()
{
    // A widget made after the window's content would come after it in Tab order: the row comes with the account.
    QWidget* before = m_backup;
    if (m_syncRow) {
        QWidget::setTabOrder(before, m_syncRow);
        before = m_syncRow;
    }
    if (m_accountMenuButton)
        QWidget::setTabOrder(before, m_accountMenuButton);
}

QString SidebarFooter::fileCountText(qsizetype count)
{
    // French keeps the singular for zero as well as for one, so the "s" starts at 2.
    return QStringLiteral("%1 fichier%2").arg(count).arg(count >= 2 ? QStringLiteral("s") : QString());
}

QString SidebarFooter::appVersion(const std::optional<QString>& shortVersion, const std::optional<QString>& build)
{
    // Missing and empty are treated alike: "1.4" with no build gives "1.4 bêta (?)", and two
    // missing values give "? bêta (?)".
    const auto shown
        = [](const std::optional<QString>& value) { return value && !value->isEmpty() ? *value : QStringLiteral("?"); };
    return shown(shortVersion) + QStringLiteral(" bêta (") + shown(build) + u')';
}

QString SidebarFooter::appVersion()
{
    // The macro must expand to a quoted literal, because QStringLiteral builds its string at
    // compile time.
    return appVersion(QStringLiteral(MERVALON_VERSION), UpdateCheck::runningBuild());
}

void SidebarFooter::refreshFiles()
{
    // The totals are taken anew from the store at each call; nothing is added up from one change
    // to the next. Without a store they are default ones, so the labels still get a text.
    const FileTotals::Totals totals = m_context ? FileTotals::of(*m_context) : FileTotals::Totals();
    m_fileCount->setText(fileCountText(totals.count));
    m_fileSize->setText(ByteCount::fileSize(totals.bytes));
}

void SidebarFooter::refreshUpdate()
{
    // Null stands both for no update check and for a check with nothing to offer. The button is
    // then hidden, and as a hidden widget takes no room in the layout, the column closes up.
    const auto* available = m_environment.updateCheck && m_environment.updateCheck->available()
        ? &*m_environment.updateCheck->available()
        : nullptr;
    m_update->setVisible(available != nullptr);
    if (available)
        m_update->setText(QStringLiteral("Mettre à jour (") + available->version + u')');
}

void SidebarFooter::refreshAccount()
{
    // The old row leaves the layout now but is destroyed later, from the event loop, because this
    // may run while one of its own controls is still handling a click. The QPointer to its button
    // would stay set until then, so it is cleared by hand; otherwise orderTabs could chain a
    // button about to go.
    if (m_accountRow) {
        m_accountSlot->removeWidget(m_accountRow);
        m_accountRow->deleteLater();
        m_accountRow = nullptr;
        m_accountMenuButton = nullptr;
    }
    // Cleared before the session is looked at: with no session service, or with neither the local
    // mode nor a user, the menu stays empty and no row is made.
    m_accountMenu->clear();
    AuthStore* auth = m_environment.auth;
    if (!auth)
        return;
    // Used by both menus below. The callback is tested in the handler as well as for the enabled
    // state, since calling an empty std::function throws.
    const auto addCustomize = [this] {
        QAction* item = m_accountMenu->addAction(QStringLiteral("Personnaliser l'app…"), this, [this] {
            if (m_actions.customize)
                m_actions.customize();
        });
        item->setEnabled(bool(m_actions.customize));
    };

    // The local mode is tested before the user, so it wins if both hold. The menu items that act
    // on the session do not touch the row: it changes when the session's signals bring control
    // back here.
    if (auth->phase() == AuthStore::Phase::local) {
        textLine(m_accountMenu,
            QStringLiteral("Données enregistrées uniquement sur ")
                + PlatformWords::text(PlatformWords::Word::thisComputer));
        addCustomize();
        m_accountMenu->addSeparator();
        m_accountMenu->addAction(QStringLiteral("Se connecter à l'espace pro…"), auth, &AuthStore::leaveLocal);
        m_accountRow = makeAccountRow(new LocalBadge, QStringLiteral("Mode local"),
            QStringLiteral("Sans compte · hors ligne"), Theme::textMuted());
    } else if (const auto& user = auth->user()) {
        textLine(m_accountMenu, user->email);
        addCustomize();
        m_accountMenu->addAction(QStringLiteral("Mon espace pro en ligne"), this, [this] {
            // The address is put together at the click, from the server in force then, and nothing
            // is opened when openable gives no address.
            if (const auto address
                = ServerLink::openable(m_environment.auth->api().server() + QStringLiteral("/espace-pro")))
                m_environment.openUrl(*address);
        });
        if (auth->offline()) {
            // The session may be back online between the building of the menu and the click, so
            // its state is tested again before a restore.
            m_accountMenu->addAction(QStringLiteral("Réessayer la connexion"), this, [auth] {
                if (auth->offline())
                    auth->restore();
            });
        }
        m_accountMenu->addSeparator();
        m_accountMenu->addAction(QStringLiteral("Se déconnecter"), this, [auth] { auth->signOut(); });
        // Offline, the status takes the place of the person's name. The joined name is trimmed
        // because an empty last name leaves a trailing space, and an empty first name a leading
        // one.
        const bool offline = auth->offline();
        m_accountRow = makeAccountRow(new Avatar(user->initials(), 30), user->company,
            offline ? QStringLiteral("Hors ligne") : Text::trimSpaces(user->firstName + u' ' + user->lastName),
            offline ? Theme::accent() : Theme::success());
    }
    if (m_accountRow)
        m_accountSlot->addWidget(m_accountRow);
    orderTabs();
}

// Takes the badge over: callers pass one without a parent and it becomes the row's child, so
// badge, labels, dot and button go when the row is deleted. The menu does not, as it belongs to
// the footer.
QWidget* SidebarFooter::makeAccountRow(QWidget* badge, const QString& title, const QString& subtitle, const QColor& dot)
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("accountRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    badge->setParent(row);
    layout->addWidget(badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* titleLabel = KitLabel::make(title, Fonts::font(11, QFont::Bold), Qt::white, row);
    titleLabel->setObjectName(QStringLiteral("accountTitle"));
    texts->addWidget(titleLabel);
    auto* status = new QHBoxLayout;
    status->setSpacing(4);
    status->addWidget(new Dot(dot, row), 0, Qt::AlignVCenter);
    auto* subtitleLabel = KitLabel::make(subtitle, Fonts::font(10), Theme::textMuted(), row);
    subtitleLabel->setObjectName(QStringLiteral("accountSubtitle"));
    status->addWidget(subtitleLabel, 1);
    texts->addLayout(status);
    layout->addLayout(texts, 1);
    auto* menuButton = new QToolButton(row);
    menuButton->setObjectName(QStringLiteral("accountMenuButton"));
    menuButton->setIcon(Icons::icon(u"ellipsis.circle", Theme::textSecondary(), 15));
    menuButton->setAutoRaise(true);
    // The button has no action of its own, so a plain click opens the menu at once.
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(
        QStringLiteral("QToolButton { border: none; } QToolButton::menu-indicator { image: none; }"));
    menuButton->setToolTip(QStringLiteral("Compte, personnalisation, déconnexion"));
    menuButton->setAccessibleName(menuButton->toolTip());
    // setMenu does not take ownership: the next row's button can be given the same menu after this
    // one is deleted.
    menuButton->setMenu(m_accountMenu);
    m_accountMenuButton = menuButton;
    layout->addWidget(menuButton);
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal's point is in the row's coordinates, while popup wants global ones. The row is
    // the sender, so the connection ends with it and the captured pointer is not used after its
    // deletion.
    connect(row, &QWidget::customContextMenuRequested, this,
        [this, row](const QPoint& at) { m_accountMenu->popup(row->mapToGlobal(at)); });
    return row;
}
