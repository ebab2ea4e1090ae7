/*
 * Lays out a vehicle's photo album and routes what the user does in it. Files from the panel or a
 * drop go through add, which queues batches and hands their images to PhotoImport; the heading,
 * empty state and grid follow when the model resets. Tiles are painted by a delegate that shares
 * one PhotoThumbnails with the section, whose ready signal repaints the matching tile. The panel
 * and the import are awaited, so the coroutines hold a QPointer to the section and check it before
 * touching a member again.
 */
#include "PhotoAlbumSection.h"

#include "kit/Fonts.h"
#include "kit/GhostButtonStyle.h"
#include "kit/Icons.h"
#include "kit/KitLabel.h"
#include "kit/Theme.h"
#include "photos/PhotoAlbumModel.h"
#include "photos/PhotoGrid.h"
#include "photos/PhotoThumbnails.h"
#include "photos/PhotoTile.h"
#include "photos/PhotoViewer.h"

#include "library/PhotoImport.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/Panels.h"
#include "sync/SyncEngine.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTimer>

namespace {

// The empty album: the whole dashed rectangle is one button that opens the panel.
class EmptyAlbumButton final : public QAbstractButton {
public:
    explicit EmptyAlbumButton(QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(80);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        setText(QStringLiteral("Glissez les photos du véhicule ici, ou cliquez pour les choisir"));
    }

    QSize sizeHint() const override { return {300, 80}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor muted = Theme::textMuted();
        QPen dashed(Theme::withOpacity(muted, 0.5), 1.5);
        // Dash lengths are in units of the pen width, so dividing by 1.5 gives dashes of 4 and
        // gaps of 3. The rectangle below is inset by half the pen, 0.75, to keep the whole stroke
        // inside the widget.
        dashed.setDashPattern({4 / 1.5, 3 / 1.5});
        painter.setPen(dashed);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);

        const QFont font = Fonts::font(12, Fonts::semibold);
        const double lineHeight = QFontMetricsF(font).height();
        // Centres icon (20), gap (4) and text line as one block: with a height of 80 and a line of
        // 16, top is 20 and the text starts at 44.
        const double top = height() / 2.0 - (20 + 4 + lineHeight) / 2;
        Icons::paint(painter, QRectF(0, top, width(), 20), u"photo.on.rectangle.angled", muted, 20);
        painter.setFont(font);
        painter.setPen(muted);
        painter.drawText(QRectF(0, top + 24, width(), lineHeight), Qt::AlignCenter, text());
    }
};

} // namespace

PhotoAlbumSection::PhotoAlbumSection(const AppServices& environment, std::shared_ptr<Vehicle> vehicle, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_vehicle(std::move(vehicle))
{
    setObjectName(QStringLiteral("photoAlbum"));
    setAcceptDrops(true);
    Theme::repaintOnChange(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    m_heading = KitLabel::make(QString(), Fonts::font(10, Fonts::heavy), Theme::textMuted(), this);
    m_heading->setObjectName(QStringLiteral("photoCount"));
    header->addWidget(m_heading);
    header->addStretch(1);
    auto* addButton = new QPushButton(QStringLiteral("Ajouter des photos"), this);
    addButton->setObjectName(QStringLiteral("addPhotos"));
    GhostButtonStyle::apply(addButton, QStringLiteral("photo.badge.plus"));
    connect(addButton, &QAbstractButton::clicked, this, [this] { pick(); });
    header->addWidget(addButton);
    layout->addLayout(header);

    m_error = KitLabel::make(QString(), Fonts::font(11, Fonts::semibold), QColor::fromRgbF(1, 0.55f, 0.5f), this);
    m_error->setObjectName(QStringLiteral("photoError"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);

    m_empty = new EmptyAlbumButton(this);
    m_empty->setObjectName(QStringLiteral("emptyAlbum"));
    connect(m_empty, &QAbstractButton::clicked, this, [this] { pick(); });
    layout->addWidget(m_empty);

    m_model = new PhotoAlbumModel(m_vehicle, this);
    m_grid = new PhotoGrid(this);
    m_grid->setObjectName(QStringLiteral("photoGrid"));
    m_grid->setAccessibleName(QStringLiteral("Photos"));
    // Tells the thumbnails whether a photo's tile is in sight. The QPointer is tested first, so
    // once the grid is gone the answer is false and the model is not touched.
    m_thumbnails = new PhotoThumbnails([grid = QPointer<PhotoGrid>(m_grid), model = m_model](
                                           const QString& uuid) { return grid && grid->isShowing(model->row(uuid)); },
        this);
    m_grid->setItemDelegate(new PhotoTile(m_thumbnails, m_grid));
    m_grid->setModel(m_model);
    layout->addWidget(m_grid);

    connect(m_thumbnails, &PhotoThumbnails::ready, this, [this](const QString& uuid, const QString& sha256) {
        const int row = m_model->row(uuid);
        // The photo may have left the album (row -1) or received new content while its image was
        // being decoded; a result for an older digest repaints nothing.
        if (row >= 0 && m_model->photos().at(row)->sha256() == sha256)
            m_grid->update(m_model->index(row));
    });
    // A photo whose record came before its file learns of the file from the download.
    if (m_environment.sync)
        connect(m_environment.sync, &SyncEngine::fileArrived, m_thumbnails, &PhotoThumbnails::fileArrived);
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { view(index.row()); });
    connect(m_grid, &PhotoGrid::opened, this, [this](const QModelIndex& index) { view(index.row()); });
    connect(m_model, &QAbstractItemModel::modelReset, this, &PhotoAlbumSection::refresh);
    // The model loaded its photos in its own constructor, before the connection above existed, so
    // the first state is set by a direct call.
    refresh();
}

PhotoAlbumSection::~PhotoAlbumSection() = default;

void PhotoAlbumSection::refresh()
{
    const int count = m_model->rowCount();
    m_heading->setText(QStringLiteral("PHOTOS (") + QString::number(count) + QLatin1Char(')'));
    m_empty->setVisible(count == 0);
    m_grid->setVisible(count > 0);
    m_grid->rowsChanged();
}

void PhotoAlbumSection::setErrorMessage(const QString& message)
{
    m_errorMessage = message;
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

void PhotoAlbumSection::setTargeted(bool targeted)
{
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    // The padding moves the children inwards, so that the tint drawn by paintEvent also shows
    // around them.
    const int padding = targeted ? 6 : 0;
    layout()->setContentsMargins(padding, padding, padding, padding);
    update();
}

// One call at a time runs the storing loop; a call that finds it running leaves its batch in
// m_waiting and polls until the loop has handled it. Control passes between calls only at a
// co_await, so m_adding needs no lock.
QCoro::Task<void> PhotoAlbumSection::add(QStringList paths)
{
    QPointer<PhotoAlbumSection> self(this);
    // The batch's place in the sequence of adds: those finished, those waiting, and the running
    // one, which has already left m_waiting. With none finished, one running and none waiting,
    // ticket is 1, and the wait ends once m_addsDone reaches 2.
    const int ticket = m_addsDone + int(m_waiting.size()) + (m_adding ? 1 : 0);
    m_waiting.append(paths);
    if (m_adding) {
        // Waits for the running add to store this batch too.
        while (self && m_addsDone <= ticket) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(10);
            co_await timer;
        }
        co_return;
    }
    m_adding = true;
    while (self && !m_waiting.isEmpty()) {
        const QStringList batch = m_waiting.takeFirst();
        QStringList images;
        for (const QString& path : batch) {
            if (PhotoImport::isImage(path))
                images.append(path);
        }
        if (images.isEmpty()) {
            setErrorMessage(PhotoImport::noImageMessage);
        } else {
            const PhotoImport::Outcome outcome = co_await PhotoImport::add(images, m_vehicle);
            // The section may have been destroyed during the import, so this check comes before
            // any use of a member.
            if (!self)
                co_return;
            setErrorMessage(PhotoImport::outcomeMessage(outcome));
        }
        // A batch without images is counted too, or the call waiting for it would never end.
        ++m_addsDone;
    }
    if (self)
        m_adding = false;
}

QCoro::Task<void> PhotoAlbumSection::pick()
{
    if (!m_environment.panels)
        co_return;
    QPointer<PhotoAlbumSection> self(this);
    Panels::OpenRequest request;
    request.confirmLabel = QStringLiteral("Ajouter");
    request.allowsMultiple = true;
    request.fileTypes = {Panels::FileType::images};
    const QStringList chosen = co_await m_environment.panels->open(request);
    // An empty choice has to stop here: add would take it for a batch without images and show that
    // error.
    if (!self || chosen.isEmpty())
        co_return;
    co_await add(chosen);
}

void PhotoAlbumSection::view(int index)
{
    if (index < 0 || index >= m_model->rowCount())
        return;
    // Keeps at most one viewer. A closed viewer deletes itself, which clears the QPointer, and
    // deleting null does nothing.
    delete m_viewer;
    m_viewer = new PhotoViewer(m_environment, m_vehicle, index, this);
    m_viewer->setAttribute(Qt::WA_DeleteOnClose);
    m_viewer->open();
}

void PhotoAlbumSection::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    setTargeted(true);
}

void PhotoAlbumSection::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    setTargeted(false);
}

void PhotoAlbumSection::dropEvent(QDropEvent* event)
{
    setTargeted(false);
    QStringList paths;
    // dragEnterEvent accepts any URL, so remote ones are left out here. If no local file remains,
    // add receives an empty list and shows the no-image message.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    event->acceptProposedAction();
    // A QCoro task starts at once and runs on when its Task object is discarded, so the handler
    // returns at the first wait while the import continues.
    add(paths);
}

void PhotoAlbumSection::paintEvent(QPaintEvent*)
{
    // A parent paints before its children, so the tint lies beneath the header and the tiles.
    if (!m_targeted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::withOpacity(Theme::accent(), 0.12));
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}
