/*
 * Shows the files of one kind for one owner and lets the user add or delete them. Picked and
 * dropped paths meet in `add`, which hands them to `FileStore` and then calls `refresh`; a
 * confirmed deletion goes through `Library::remove` and ends in `refresh` too. `refresh` compares
 * the owner's current files with `m_listed` and reuses rows through `m_rowOf`, so those two
 * members have to change together. The model context's change signal leads to the same method, and
 * repeated calls cost little because an unchanged list returns early.
 */
#include "FileZone.h"

#include "files/FileAlert.h"
#include "files/FileDropArea.h"
#include "files/FileRow.h"
#include "kit/Confirmation.h"
#include "kit/DroppedFiles.h"
#include "kit/FileBadge.h"
#include "kit/FlowLayout.h"
#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/KitLabel.h"
#include "kit/SymbolView.h"
#include "kit/Theme.h"

#include "library/FileStore.h"
#include "library/Library.h"
#include "model/Job.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

namespace {

// What the header of a zone of each kind says.
struct KindLook {
    const char16_t* title;
    const char16_t* subtitle;
    const char16_t* symbol;
    const char16_t* adding; // what "Ajouter" is heard as
};

KindLook lookOf(FileKind kind)
{
    switch (kind) {
    case FileKind::original:
        return {u"Fichier d'origine", u"Lecture brute du calculateur (stock)", u"doc.fill",
            u"Ajouter le fichier d'origine"};
    case FileKind::modified:
        return {u"Fichier tuned (modifié)", u"Fichier reprogrammé à écrire", u"bolt.fill",
            u"Ajouter le fichier tuned (modifié)"};
    case FileKind::other:
        return {u"Autres fichiers", u"Logs, dyno, photos, factures…", u"paperclip", u"Ajouter d'autres fichiers"};
    // Photos share the return after the switch, which also serves a value outside the enumeration.
    case FileKind::photo:
        break;
    }
    return {u"Photos", u"Photos du véhicule", u"photo", u"Ajouter des photos"};
}

} // namespace

FileZone::FileZone(
    const AppServices& environment, ModelContext* context, FileOwner owner, FileKind kind, QWidget* parent)
    : CardModifier(16, parent), m_environment(environment), m_context(context), m_owner(std::move(owner)), m_kind(kind)
{
    setObjectName(QStringLiteral("fileZone"));
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QVBoxLayout* stack = contentLayout();
    stack->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SymbolView(
                          symbol(kind), [kind] { return color(kind); }, 16, this),
        0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    // The badge goes under the title rather than keep the zone wider than its place. The row is a layout, not a
    // widget of its own, so that the title, its badge and the zone's button stay together in the zone.
    auto* titleRow = new FlowLayout(nullptr, 6, 2);
    auto* titleLabel = KitLabel::make(title(kind), Fonts::font(14, QFont::Bold), Qt::white, this);
    titleLabel->setObjectName(QStringLiteral("zoneTitle"));
    titleLabel->setWordWrap(true);
    titleRow->addWidget(titleLabel);
    m_badge = new FileBadge(kind, false, this);
    m_badge->setObjectName(QStringLiteral("zoneBadge"));
    titleRow->addWidget(m_badge);
    // As tall as the badge beside it, the title's line stays level with the zone's button.
    titleLabel->setMinimumHeight(m_badge->sizeHint().height());
    titles->addLayout(titleRow);
    auto* subtitleLabel = KitLabel::make(subtitle(kind), Fonts::font(11), Theme::textMuted(), this);
    subtitleLabel->setObjectName(QStringLiteral("zoneSubtitle"));
    subtitleLabel->setWordWrap(true);
    titles->addWidget(subtitleLabel);
    header->addLayout(titles, 1);
    auto* addButton = new QPushButton(QStringLiteral("Ajouter"), this);
    addButton->setObjectName(QStringLiteral("addFiles"));
    addButton->setAccessibleName(QString::fromUtf16(lookOf(kind).adding));
    GhostButtonStyle::apply(addButton, QStringLiteral("plus"));
    // Without panels there is nothing to pick with, so the button is hidden. Dropping files still
    // works, as `add` does not use the panels.
    addButton->setVisible(m_environment.panels != nullptr);
    connect(addButton, &QPushButton::clicked, this, [this] { pick(); });
    header->addWidget(addButton, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    m_dropArea = new FileDropArea(this);
    m_dropArea->setSubject(title(kind));
    connect(m_dropArea, &QAbstractButton::clicked, this, [this] { pick(); });
    stack->addWidget(m_dropArea);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(6);
    stack->addLayout(m_rows);
    // What is left of a zone as tall as its neighbour stays under its rows.
    stack->addStretch(1);

    Theme::repaintOnChange(this);
    // The context may be null. The zone then does not follow changes made elsewhere, and
    // `confirmDeletion` removes nothing.
    if (m_context) {
        connect(m_context, &ModelContext::contentChanged, this, [this](RecordType type) {
            if (type == RecordType::tuneFile)
                refresh();
        });
    }
    refresh();
}

QString FileZone::title(FileKind kind)
{
    return QString::fromUtf16(lookOf(kind).title);
}

QString FileZone::subtitle(FileKind kind)
{
    return QString::fromUtf16(lookOf(kind).subtitle);
}

QString FileZone::symbol(FileKind kind)
{
    return QString::fromUtf16(lookOf(kind).symbol);
}

QColor FileZone::color(FileKind kind)
{
    switch (kind) {
    case FileKind::original:
        return Theme::textSecondary();
    case FileKind::modified:
        return Theme::accent();
    case FileKind::other:
    case FileKind::photo:
        return Theme::textMuted();
    }
    return Theme::textMuted();
}

// Walks `m_listed` rather than the hash, which has no order of its own, so the rows come out in
// the order shown.
QList<FileRow*> FileZone::rows() const
{
    QList<FileRow*> shown;
    for (const auto& file : m_listed)
        shown.append(m_rowOf.value(file.get()));
    return shown;
}

// A job, when the owner has one, decides alone; the vehicle is looked at only without a job. An
// owner with neither counts as gone.
bool FileZone::ownerGone() const
{
    if (const auto job = m_owner.job())
        return job->isDeleted();
    const auto vehicle = m_owner.vehicle();
    return !vehicle || vehicle->isDeleted();
}

// Rows are kept for the files still listed, so that a row stays the same widget while its file is there.
void FileZone::refresh()
{
    const QList<std::shared_ptr<TuneFile>> files = m_owner.files(m_kind);
    // Shared pointers compare by the object they point to, so this detects files added, removed or
    // reordered, not a change inside a file.
    if (files == m_listed)
        return;
    QHash<const TuneFile*, FileRow*> kept;
    for (const auto& file : files) {
        // Taking a row out of `m_rowOf` marks it as still needed; what remains after the loop
        // belongs to files no longer listed. Going from A, B to B, C keeps B's row, builds one for
        // C and leaves A's to be deleted.
        FileRow* row = m_rowOf.take(file.get());
        if (!row) {
            // A weak pointer keeps the row's callback from holding the file alive by itself.
            std::weak_ptr<TuneFile> weak = file;
            row = new FileRow(
                m_environment, file,
                [this, weak] {
                    if (const auto target = weak.lock())
                        confirmDeletion(target);
                },
                [this](const QString& message) { showError(message); }, this);
        }
        kept.insert(file.get(), row);
        // Removing and adding again moves a kept row to the end, so after the loop the layout
        // follows the order of `files`.
        m_rows->removeWidget(row);
        m_rows->addWidget(row);
    }
    for (FileRow* gone : std::as_const(m_rowOf)) {
        m_rows->removeWidget(gone);
        // The row is destroyed later, from the event loop, in case one of its own handlers is
        // still running. Hiding it keeps it from showing until then.
        gone->hide();
        gone->deleteLater();
    }
    m_rowOf = std::move(kept);
    m_listed = files;
    m_badge->setPresent(!files.isEmpty());
    m_dropArea->setVisible(files.isEmpty());
}

QCoro::Task<void> FileZone::pick()
{
    if (!m_environment.panels)
        co_return;
    // The zone can be destroyed while the panel is open. After the `co_await` no member may be
    // touched before `self` has been checked.
    QPointer<FileZone> self(this);
    const QStringList paths = co_await FileStore::pickFiles(*m_environment.panels);
    if (!self || paths.isEmpty())
        co_return;
    add(paths);
}

void FileZone::add(const QStringList& paths)
{
    // The owner may have been deleted while the panel was open, so it is checked here, on the path
    // that picking and dropping share.
    const ModelContext* context = m_owner.modelContext();
    if (paths.isEmpty() || ownerGone() || !context)
        return;
    const auto added = FileStore::add(paths, m_kind, m_owner, FileStore::filesFolder(*context));
    // Runs before the error is looked at, so that files copied ahead of a failure are listed
    // behind the alert.
    refresh();
    if (!added)
        showError(added.error().message());
}

void FileZone::showError(const QString& message)
{
    FileAlert::show(m_alert, this, message);
}

void FileZone::confirmDeletion(const std::shared_ptr<TuneFile>& file)
{
    // One question at a time: a dialog still there from an earlier request is replaced.
    // `m_deletion` is a `QPointer`, null once its dialog is gone, and deleting null does nothing.
    delete m_deletion;
    const QString title = QStringLiteral("Supprimer « ") + file->originalName() + QStringLiteral(" » ?");
    QMessageBox* dialog
        = Confirmation::dialog(this, title, QStringLiteral("Le fichier sera retiré de la bibliothèque MERVALON."));
    m_deletion = dialog;
    dialog->setObjectName(QStringLiteral("fileDeletionDialog"));
    QPushButton* confirm = Confirmation::addChoices(dialog, QStringLiteral("Supprimer"));
    confirm->setObjectName(QStringLiteral("confirmFileDeletion"));
    std::weak_ptr<TuneFile> weak = file;
    // The answer comes later, when the file may already have been deleted elsewhere or the context
    // destroyed. Both are checked again, and any ending other than the confirm button leaves the
    // file alone.
    connect(dialog, &QDialog::finished, this, [this, dialog, confirm, weak] {
        const auto doomed = weak.lock();
        if (dialog->clickedButton() != confirm || !doomed || doomed->isDeleted() || !m_context)
            return;
        Library::remove(doomed, *m_context);
        refresh();
    });
    // `open` returns at once; the result arrives through `finished`, connected above.
    dialog->open();
}

void FileZone::paintEvent(QPaintEvent* event)
{
    CardModifier::paintEvent(event);
    if (!m_targeted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::accent(), 2));
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its path, so an inset of 1 keeps the whole stroke inside
    // the widget. It is drawn after the card so that it lies on top.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
}

void FileZone::setTargeted(bool targeted)
{
    if (targeted == m_targeted)
        return;
    m_targeted = targeted;
    m_dropArea->setTargeted(targeted);
    update();
}

void FileZone::dragEnterEvent(QDragEnterEvent* event)
{
    if (DroppedFiles::acceptDrag(event))
        setTargeted(true);
}

void FileZone::dragMoveEvent(QDragMoveEvent* event)
{
    DroppedFiles::acceptDrag(event);
}

void FileZone::dragLeaveEvent(QDragLeaveEvent* event)
{
    setTargeted(false);
    event->accept();
}

void FileZone::dropEvent(QDropEvent* event)
{
    // A drop ends the drag without a leave event, so the highlight has to be cleared here as well.
    setTargeted(false);
    if (const QStringList paths = DroppedFiles::takeDrop(event); !paths.isEmpty())
        add(paths);
}

QMessageBox* FileZone::errorAlert() const
{
    return m_alert;
}

QMessageBox* FileZone::deletionDialog() const
{
    return m_deletion;
}
