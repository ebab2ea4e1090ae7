/*
 * Shows the state of a synchronisation engine as a button with an icon and two lines, and asks for
 * a synchronisation when clicked. The engine's signals of change lead to refresh(), which reads it
 * again, picks a page of the icon stack and takes the words from title() and subtitle(). Those two
 * work from the engine they are given and use nothing of the row. The engine's destruction
 * disables and hides the row, then has it deleted.
 */
#include "SyncStatusRow.h"

#include "kit/Fonts.h"
#include "kit/KitLabel.h"
#include "kit/ProgressSpinner.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include "sync/SyncEngine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The values are indexes in the icon stack, so their order must be that of the addWidget calls in
// the constructor.
enum IconPage { idlePage, syncingPage, offlinePage, failedPage, waitingPage, awaitedPage };

QString shortTime(const QDateTime& time)
{
    // The locale is fixed, so the format does not follow the system's language, while the hour is
    // converted to the machine's time zone. The date is not shown.
    return QLocale(QStringLiteral("fr_BE")).toString(time.toLocalTime().time(), QLocale::ShortFormat);
}

// The next try planned after a refusal that may pass by itself, said after what the row says of the state.
QString withNextTry(const QString& text, const SyncEngine& engine)
{
    const std::optional<QDateTime> next = engine.nextTry();
    if (!next)
        return text;
    // An empty text gives the note by itself, without a leading space.
    const QString note = SyncStatusRow::nextTryNote.arg(shortTime(*next));
    return text.isEmpty() ? note : text + u' ' + note;
}

} // namespace

SyncStatusRow::SyncStatusRow(SyncEngine* engine, QWidget* parent)
    : QAbstractButton(parent), m_engine(engine), m_icon(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("syncRow"));
    setToolTip(QStringLiteral("Synchroniser maintenant avec votre espace pro"));
    setCursor(Qt::PointingHandCursor);

    m_icon->setFixedWidth(16);
    // Pages 0 to 5, in the order of IconPage. One put in between would shift the icons of the
    // states after it.
    m_icon->addWidget(new SymbolView(
        QStringLiteral("checkmark.icloud.fill"), [] { return Theme::success(); }, 13));
    m_icon->addWidget(new ProgressSpinner(12, [] { return Theme::textMuted(); }));
    m_icon->addWidget(new SymbolView(
        QStringLiteral("icloud.slash.fill"), [] { return Theme::accent(); }, 13));
    m_icon->addWidget(new SymbolView(
        QStringLiteral("exclamationmark.icloud.fill"), [] { return Theme::withOpacity(QColor(Qt::red), 0.85); }, 13));
    m_icon->addWidget(new SymbolView(
        QStringLiteral("icloud.and.arrow.up.fill"), [] { return Theme::accent(); }, 13));
    m_icon->addWidget(new SymbolView(
        QStringLiteral("icloud.and.arrow.down.fill"), [] { return Theme::accent(); }, 13));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_icon);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    m_title = KitLabel::make(QString(), Fonts::font(11, Fonts::semibold), Qt::white, this);
    m_title->setObjectName(QStringLiteral("syncTitle"));
    m_subtitle = KitLabel::make(QString(), Fonts::font(10), Theme::textMuted(), this);
    m_subtitle->setObjectName(QStringLiteral("syncSubtitle"));
    // The text can be a message carried by the engine's status, so it is kept from being read as
    // rich text, and it wraps as its length is not known beforehand.
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    lines->addWidget(m_title);
    lines->addWidget(m_subtitle);
    layout->addLayout(lines, 1);
    layout->addWidget(new SymbolView(
        QStringLiteral("arrow.triangle.2.circlepath"), [] { return Theme::textMuted(); }, 10));
    // A click on an icon or a label must reach the button beneath. The loop covers the children
    // present now, nested ones included, so it has to come after the last of them is made.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The row stays enabled during a synchronisation, so a click that comes then is ignored here.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_engine && !isSyncing())
            m_engine->sync();
    });
    // The icon and the texts combine several of these values, so a change in one of them refreshes
    // the whole row rather than a part.
    connect(engine, &SyncEngine::statusChanged, this, &SyncStatusRow::refresh);
    connect(engine, &SyncEngine::lastSyncChanged, this, &SyncStatusRow::refresh);
    connect(engine, &SyncEngine::unsentChanged, this, &SyncStatusRow::refresh);
    connect(engine, &SyncEngine::awaitedFilesChanged, this, &SyncStatusRow::refresh);
    connect(engine, &SyncEngine::nextTryChanged, this, &SyncStatusRow::refresh);
    // Runs during the engine's destruction, when nothing may be asked of it any more. The row goes
    // out of use and out of sight at once, and is deleted later from the event loop.
    connect(engine, &QObject::destroyed, this, [this] {
        setEnabled(false);
        hide();
        deleteLater();
    });
    refresh();
}

// When idle, unsent changes win over awaited files: with both, the title is waitingTitle.
// refresh() picks the icon by the same precedence, so a change to one must be made in the other,
// or icon and title would disagree.
QString SyncStatusRow::title(const SyncEngine& engine)
{
    switch (engine.status().kind) {
    case SyncEngine::Status::Kind::idle:
        // Said only when the account has everything made here and this library everything the account holds.
        if (engine.hasUnsent())
            return waitingTitle;
        return engine.awaitedFiles().isEmpty() ? QStringLiteral("Synchronisé") : awaitedTitle;
    case SyncEngine::Status::Kind::syncing:
        return QStringLiteral("Synchronisation…");
    case SyncEngine::Status::Kind::offline:
        return QStringLiteral("Hors ligne");
    case SyncEngine::Status::Kind::slow:
        return slowTitle;
    case SyncEngine::Status::Kind::failed:
        return QStringLiteral("Synchronisation impossible");
    }
    return {};
}

// The order of the tests counts. When idle, awaited files come before the next try, and the next
// try before the last synchronisation. With unsent changes and awaited files together, the title
// speaks of the former and this line of the latter.
QString SyncStatusRow::subtitle(const SyncEngine& engine)
{
    const SyncEngine::Status status = engine.status();
    if (status.kind == SyncEngine::Status::Kind::failed)
        return withNextTry(status.message, engine);
    if (status.kind == SyncEngine::Status::Kind::offline)
        return QStringLiteral("Reprise automatique à la reconnexion");
    if (status.kind == SyncEngine::Status::Kind::slow)
        return withNextTry(slowSubtitle, engine);
    if (status.kind == SyncEngine::Status::Kind::idle && !engine.awaitedFiles().isEmpty())
        return SyncEngine::awaitedMessage(engine.awaitedFiles());
    if (status.kind == SyncEngine::Status::Kind::idle && engine.nextTry())
        return withNextTry({}, engine);
    // Reached while syncing, or when idle with neither awaited files nor a planned try.
    const std::optional<QDateTime> last = engine.lastSync();
    if (!last)
        return QStringLiteral("Jamais synchronisé");
    return QStringLiteral("Dernière : ") + shortTime(*last);
}

QString SyncStatusRow::titleText() const
{
    return m_title->text();
}

QString SyncStatusRow::subtitleText() const
{
    return m_subtitle->text();
}

bool SyncStatusRow::isSyncing() const
{
    // Without an engine the answer is false.
    return m_engine && m_engine->status().kind == SyncEngine::Status::Kind::syncing;
}

void SyncStatusRow::refresh()
{
    if (!m_engine)
        return;
    const SyncEngine::Status::Kind kind = m_engine->status().kind;
    // Offline and slow share one icon; the title tells them apart.
    switch (kind) {
    case SyncEngine::Status::Kind::idle:
        if (m_engine->hasUnsent())
            m_icon->setCurrentIndex(waitingPage);
        else
            m_icon->setCurrentIndex(m_engine->awaitedFiles().isEmpty() ? idlePage : awaitedPage);
        break;
    case SyncEngine::Status::Kind::syncing:
        m_icon->setCurrentIndex(syncingPage);
        break;
    case SyncEngine::Status::Kind::offline:
    case SyncEngine::Status::Kind::slow:
        m_icon->setCurrentIndex(offlinePage);
        break;
    case SyncEngine::Status::Kind::failed:
        m_icon->setCurrentIndex(failedPage);
        break;
    }
    // The labels are set before the accessible name, which is put together from what they then
    // hold.
    m_title->setText(title(*m_engine));
    m_subtitle->setText(subtitle(*m_engine));
    // Assistive technology reads the row by what it shows; disabling it while it runs would move the keyboard away.
    setAccessibleName(m_title->text() + QStringLiteral(", ") + m_subtitle->text());
}

// QAbstractButton leaves paintEvent pure virtual, so an override has to exist even with nothing to
// draw.
void SyncStatusRow::paintEvent(QPaintEvent*)
{
    // The children draw everything; the button itself has no chrome.
}
