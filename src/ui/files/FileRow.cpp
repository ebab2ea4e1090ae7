/*
 * Each row is built once from its file: the constructor lays out the icon, the name, the detail
 * line and three buttons, with texts made by the static functions, which need no row. Revealing,
 * exporting and dragging each ask FileStore for a location at the moment of use, so a copy that
 * has gone missing is noticed then and not when the row is made. Deletions and export failures are
 * passed to the two callbacks, either of which may be empty. A drag begins in mousePressEvent,
 * which only notes the position, and starts in mouseMoveEvent once the pointer has gone far
 * enough.
 */
#include "FileRow.h"

#include "files/FileNameText.h"
#include "files/FileZone.h"
#include "kit/Fonts.h"
#include "kit/IconButton.h"
#include "kit/Icons.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"

#include "library/FileStore.h"
#include "model/TuneFile.h"
#include "platform/ByteCount.h"
#include "platform/Format.h"
#include "platform/PlatformWords.h"
#include "platform/Workspace.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The file's symbol on a square tinted with the colour of its kind.
class KindIcon : public QWidget {
public:
    KindIcon(FileKind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
    {
        setFixedSize(30, 30);
        Theme::repaintOnChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is asked for at each paint and not kept, so the repaint on a theme change
        // picks up the new one.
        const QColor colour = FileZone::color(m_kind);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withOpacity(colour, 0.12));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        Icons::paint(painter, QRectF(rect()), u"doc.fill", colour, 15);
    }

private:
    FileKind m_kind;
};

// The file a row's buttons act on, as they are heard: its kind as its zone titles it, then its name.
QString heardFile(const TuneFile& file)
{
    // A file of any other kind is heard simply as "fichier".
    QString kind = QStringLiteral("fichier");
    if (file.kind() == FileKind::original)
        kind = QStringLiteral("fichier d'origine");
    else if (file.kind() == FileKind::modified)
        kind = QStringLiteral("fichier tuned (modifié)");
    return kind + QStringLiteral(" « ") + file.originalName() + QStringLiteral(" »");
}

} // namespace

FileRow::FileRow(const AppServices& environment, std::shared_ptr<TuneFile> file, std::function<void()> onDelete,
    std::function<void(const QString&)> onError, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_file(std::move(file)), m_onDelete(std::move(onDelete)),
      m_onError(std::move(onError))
{
    setObjectName(QStringLiteral("fileRow"));
    Theme::repaintOnChange(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(new KindIcon(m_file->kind(), this), 0, Qt::AlignVCenter);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* name = new FileNameText(m_file->originalName(), Fonts::font(12, Fonts::semibold), this);
    name->setObjectName(QStringLiteral("fileName"));
    lines->addWidget(name);
    auto* detail = KitLabel::make(shownDetail(*m_file), Fonts::monospaced(10), Theme::textMuted(), this);
    detail->setObjectName(QStringLiteral("fileDetail"));
    detail->setWordWrap(true);
    // The line shows only the first eight characters of the digest; the tool tip gives all of it.
    detail->setToolTip(digestHelp(*m_file));
    lines->addWidget(detail);
    row->addLayout(lines, 1);
    row->addSpacing(4);

    auto* reveal = new IconButton(QStringLiteral("magnifyingglass"),
        QStringLiteral("Afficher dans le ") + PlatformWords::text(PlatformWords::Word::fileManager), std::nullopt,
        this);
    reveal->setObjectName(QStringLiteral("revealFile"));
    reveal->setAccessibleName(revealName(*m_file));
    // Without the service behind it, the button is hidden instead of doing nothing when clicked;
    // the export button follows the same rule with the panels.
    reveal->setVisible(m_environment.workspace != nullptr);
    connect(reveal, &QAbstractButton::clicked, this, &FileRow::reveal);
    row->addWidget(reveal, 0, Qt::AlignVCenter);

    auto* exporter = new IconButton(
        QStringLiteral("square.and.arrow.up"), QStringLiteral("Exporter une copie"), std::nullopt, this);
    exporter->setObjectName(QStringLiteral("exportFile"));
    exporter->setAccessibleName(exportName(*m_file));
    exporter->setVisible(m_environment.panels != nullptr);
    // The returned task is dropped on purpose: the coroutine runs on by itself and reports a
    // failure through m_onError.
    connect(exporter, &QAbstractButton::clicked, this, [this] { exportCopy(); });
    row->addWidget(exporter, 0, Qt::AlignVCenter);

    auto* remove
        = new IconButton(QStringLiteral("trash"), QStringLiteral("Supprimer"), IconButton::Role::destructive, this);
    remove->setObjectName(QStringLiteral("deleteFile"));
    remove->setAccessibleName(deleteName(*m_file));
    connect(remove, &QAbstractButton::clicked, this, [this] {
        if (m_onDelete)
            m_onDelete();
    });
    row->addWidget(remove, 0, Qt::AlignVCenter);
}

QString FileRow::revealName(const TuneFile& file)
{
    return QStringLiteral("Afficher le ") + heardFile(file) + QStringLiteral(" dans le ")
        + PlatformWords::text(PlatformWords::Word::fileManager);
}

QString FileRow::exportName(const TuneFile& file)
{
    return QStringLiteral("Exporter une copie du ") + heardFile(file);
}

QString FileRow::deleteName(const TuneFile& file)
{
    return QStringLiteral("Supprimer le ") + heardFile(file);
}

QString FileRow::detailLine(const TuneFile& file)
{
    // shownDetail splits this text at " · ", so the separator must stay the same in both and must
    // not occur inside a part.
    return ByteCount::fileSize(file.size()) + QStringLiteral(" · ") + Format::date(file.addedAt(), true)
        + QStringLiteral(" · SHA ") + file.sha256().left(8);
}

QString FileRow::shownDetail(const TuneFile& file)
{
    QStringList parts = detailLine(file).split(QStringLiteral(" · "));
    // Spaces inside a part become no-break spaces, so "12 ko" cannot be split over two lines. The
    // separators put back afterwards keep ordinary spaces, the places where the label may wrap.
    for (QString& part : parts)
        part.replace(u' ', QChar(0x00A0));
    return parts.join(QStringLiteral(" · "));
}

QString FileRow::digestHelp(const TuneFile& file)
{
    return QStringLiteral("SHA-256 : ") + file.sha256();
}

QMimeData* FileRow::dragData(const TuneFile& file)
{
    const std::optional<QString> stored = FileStore::locate(file);
    // A location alone does not prove that the copy is there, so the disk is checked as well;
    // otherwise a drag could offer the address of a missing file.
    if (!stored || !QFileInfo(*stored).isFile())
        return nullptr;
    // The caller owns the data returned; mouseMoveEvent hands it over to the drag.
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(*stored)});
    return data;
}

void FileRow::reveal()
{
    if (!m_environment.workspace)
        return;
    if (const std::optional<QString> stored = FileStore::locate(*m_file))
        m_environment.workspace->reveal(*stored);
}

QCoro::Task<void> FileRow::exportCopy()
{
    // Both the panels and a folder are needed, and without either the export ends silently, with
    // no call to m_onError.
    const std::optional<QString> files = FileStore::filesFolder(*m_file);
    if (!m_environment.panels || !files)
        co_return;
    // The row may be deleted while the export is awaited, so afterwards the members are reached
    // only through this pointer, and only once it has been checked.
    QPointer<FileRow> self(this);
    const FileResult<void> exported = co_await FileStore::exportFile(*m_environment.panels, m_file, *files);
    if (self && !exported && self->m_onError)
        self->m_onError(exported.error().message());
}

void FileRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::raised());
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

void FileRow::mousePressEvent(QMouseEvent* event)
{
    // A press only arms the drag, so a plain click on the row starts nothing.
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressedAt = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void FileRow::mouseMoveEvent(QMouseEvent* event)
{
    // The check on the buttons held covers a press already released, since no release handler
    // clears m_pressed. The distance is the sum of both axes: with a start distance of 10, a move
    // of 6 and 3 is still too short, while 6 and 4 starts the drag.
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The flag is cleared before the copy is looked up, so one press makes at most one attempt,
    // even when the copy is missing and the pointer keeps moving.
    m_pressed = false;
    // A missing copy carries nothing, so no drag starts.
    QMimeData* offered = dragData(*m_file);
    if (!offered)
        return;
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data, so it must not be deleted here.
    drag->setMimeData(offered);
    // Copy is the only action offered, so a drop target is not invited to move the stored file out
    // of its folder.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}
