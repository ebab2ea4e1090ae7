/*
 * Shows one photo of a vehicle's album at a time, known by its position in a list that is read
 * again from the vehicle whenever it is needed. Stepping, deleting and changes in the model end in
 * refresh(), which sets the buttons, the captions and the accessible texts, then calls load().
 * load() starts a decode on a worker only when the shown photo is not the one last loaded, and a
 * generation counter keeps an older decode from replacing a newer one. The canvas holds no picture
 * of its own: it asks the viewer for the image and the notice each time it paints.
 */
#include "PhotoViewer.h"

#include "kit/Confirmation.h"
#include "kit/FocusAnnouncement.h"
#include "kit/Fonts.h"
#include "kit/IconButton.h"
#include "kit/KitLabel.h"
#include "kit/PrimaryButtonStyle.h"
#include "kit/ScreenFit.h"
#include "kit/SectionTitle.h"
#include "kit/Theme.h"
#include "photos/PhotoSelection.h"

#include "library/FileStore.h"
#include "library/Library.h"
#include "library/PhotoImport.h"
#include "model/FileOwner.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/AfterEvent.h"
#include "platform/Format.h"
#include "platform/PlatformWords.h"
#include "platform/Workspace.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The black picture area: the image fitted inside it, or the viewer's notice.
class PhotoCanvas final : public QWidget {
public:
    explicit PhotoCanvas(const PhotoViewer* viewer, QWidget* parent) : QWidget(parent), m_viewer(viewer)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The arrow keys put the keyboard on the photo, which is heard by what it shows.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (hasFocus()) {
            // A pen 2 wide, centred 1 inside the edge, covers exactly the outer 2 units. The image
            // below is fitted into the area less 2 on each side, so it never hides this frame.
            painter.setPen(QPen(Theme::accent(), 2));
            painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        const QImage& image = m_viewer->image();
        if (!image.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // The ratio is kept and the tighter side decides. A 2200 × 1100 image in an area of
            // 1100 × 700 has 1096 × 696 to fit in: the full height would need a width of 1392, so
            // the width decides and the result is 1096 × 548. A small image is enlarged by the
            // same rule.
            const QSizeF fitted
                = QSizeF(image.size()).scaled(QSizeF(rect().adjusted(2, 2, -2, -2).size()), Qt::KeepAspectRatio);
            QRectF target(QPointF(), fitted);
            target.moveCenter(QRectF(rect()).center());
            painter.drawImage(target, image);
            return;
        }
        // Reached only without an image. The notice is empty while the file exists, so the area
        // stays plain black during the first decode.
        painter.setFont(Fonts::font(13));
        painter.setPen(Theme::textMuted());
        painter.drawText(rect(), Qt::AlignCenter, m_viewer->notice());
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        // The accent frame depends on the focus, so gaining it, like losing it below, needs a
        // repaint.
        update();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    // The viewer creates the canvas as its own child, so the canvas borrows it without owning it.
    const PhotoViewer* m_viewer;
};

} // namespace

// The index is taken as it comes: one outside the album is allowed and gives a viewer with no
// photo, an empty caption and no photo buttons.
PhotoViewer::PhotoViewer(const AppServices& environment, std::shared_ptr<Vehicle> vehicle, int index, QWidget* parent)
    : QDialog(parent), m_environment(environment), m_vehicle(std::move(vehicle)), m_index(index)
{
    setObjectName(QStringLiteral("photoViewer"));
    setWindowTitle(QStringLiteral("Photos"));
    setWindowModality(Qt::WindowModal);
    ScreenFit::fixSize(this, QSize(1100, 760));
    Theme::repaintOnChange(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 12, 12, 12);
    bar->setSpacing(8);
    auto* previous = new IconButton(QStringLiteral("chevron.left"), QStringLiteral("Photo précédente (←)"));
    previous->setObjectName(QStringLiteral("previousPhoto"));
    connect(previous, &QAbstractButton::clicked, this, [this] { move(-1); });
    auto* next = new IconButton(QStringLiteral("chevron.right"), QStringLiteral("Photo suivante (→)"));
    next->setObjectName(QStringLiteral("nextPhoto"));
    connect(next, &QAbstractButton::clicked, this, [this] { move(1); });
    // Kept for refresh(), which hides them or renews what they say, and for move(), which
    // announces a step again when the keyboard is on one of them.
    m_arrows = {previous, next};
    bar->addWidget(previous);
    bar->addWidget(next);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(1);
    heading->addWidget(new SectionTitle(m_vehicle->displayName(), QStringLiteral("photo")), 0, Qt::AlignLeft);
    m_caption = KitLabel::make(QString(), Fonts::font(12), Theme::textSecondary(), this);
    m_caption->setObjectName(QStringLiteral("photoCaption"));
    heading->addWidget(m_caption);
    bar->addLayout(heading);
    bar->addStretch(1);

    auto* reveal = new IconButton(QStringLiteral("magnifyingglass"),
        QStringLiteral("Afficher dans le ") + PlatformWords::text(PlatformWords::Word::fileManager));
    reveal->setObjectName(QStringLiteral("revealPhoto"));
    // The photo is looked up at the click and not captured here, since the position moves on while
    // the button stays.
    connect(reveal, &QAbstractButton::clicked, this, [this] {
        const std::shared_ptr<TuneFile> shown = photo();
        if (!shown || !m_environment.workspace)
            return;
        if (const std::optional<QString> path = FileStore::locate(*shown))
            m_environment.workspace->reveal(*path);
    });
    auto* exportButton = new IconButton(QStringLiteral("square.and.arrow.up"), QStringLiteral("Exporter une copie"));
    exportButton->setObjectName(QStringLiteral("exportPhoto"));
    connect(exportButton, &QAbstractButton::clicked, this, [this] { exportShown(); });
    auto* trash
        = new IconButton(QStringLiteral("trash"), QStringLiteral("Supprimer la photo"), IconButton::Role::destructive);
    trash->setObjectName(QStringLiteral("deletePhoto"));
    connect(trash, &QAbstractButton::clicked, this, &PhotoViewer::confirmDeletion);
    // refresh() shows each of these only while there is a photo and its "available" property is
    // true. The properties therefore have to be set before the refresh() that ends this
    // constructor, and a visibility set anywhere else would be overwritten by the next one.
    m_photoButtons = {reveal, exportButton, trash};
    for (QAbstractButton* button : m_photoButtons)
        bar->addWidget(button);
    // Reveal and export need the desktop and the panels; where none is assembled they are not offered.
    reveal->setProperty("available", m_environment.workspace != nullptr);
    exportButton->setProperty("available", m_environment.panels != nullptr);
    trash->setProperty("available", true);

    // Made without a parent like the rest of the bar, so that Tab goes along the bar as it is seen, left to right.
    auto* close = new QPushButton(QStringLiteral("Fermer"));
    close->setObjectName(QStringLiteral("closeViewer"));
    // In a dialog a push button is a candidate for the default button on its own, and Return
    // pressed elsewhere could then close the viewer.
    close->setAutoDefault(false);
    PrimaryButtonStyle::apply(close);
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);
    layout->addLayout(bar);

    // A focused button would take the arrows to move the focus: they step through the album wherever the focus is.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        button->installEventFilter(this);

    // The canvas needs no event filter: it does not handle key presses, so they pass up to the
    // viewer's keyPressEvent().
    m_canvas = new PhotoCanvas(this, this);
    m_canvas->setObjectName(QStringLiteral("photoCanvas"));
    layout->addWidget(m_canvas, 1);

    // A change to the files can alter the album under the current position, and a change to the
    // vehicle can end it, so both read everything again. Other record types have no part in what
    // is shown here.
    if (ModelContext* context = m_vehicle->modelContext()) {
        connect(context, &ModelContext::contentChanged, this, [this](RecordType type) {
            if (type == RecordType::tuneFile || type == RecordType::vehicle)
                refresh();
        });
    }
    refresh();
}

QList<std::shared_ptr<TuneFile>> PhotoViewer::photos() const
{
    // The vehicle may be deleted while the viewer is open. It then counts as an empty album, which
    // the callers already handle as having no photo.
    if (m_vehicle->isDeleted())
        return {};
    return FileOwner(m_vehicle).files(FileKind::photo);
}

std::shared_ptr<TuneFile> PhotoViewer::photo() const
{
    const QList<std::shared_ptr<TuneFile>> all = photos();
    return m_index >= 0 && m_index < all.size() ? all.at(m_index) : nullptr;
}

QString PhotoViewer::caption() const
{
    const QList<std::shared_ptr<TuneFile>> all = photos();
    if (m_index < 0 || m_index >= all.size())
        return QString();
    const TuneFile& shown = *all.at(m_index);
    // Positions count from 0 inside the viewer and from 1 on screen: m_index 2 in an album of 7
    // reads as 3 / 7.
    return QString::number(m_index + 1) + QStringLiteral(" / ") + QString::number(all.size()) + QStringLiteral("  ·  ")
        + shown.originalName() + QStringLiteral("  ·  ajoutée le ") + Format::date(shown.addedAt(), false);
}

QString PhotoViewer::spokenCaption() const
{
    const QList<std::shared_ptr<TuneFile>> all = photos();
    // Unlike caption(), this gives words when there is no photo, because it names the canvas for
    // whoever listens to it.
    if (m_index < 0 || m_index >= all.size())
        return QStringLiteral("Aucune photo");
    const TuneFile& shown = *all.at(m_index);
    // The file name is joined on after the numbers are filled in, so a name that itself contains
    // %1 or %2 is left as it is.
    return QStringLiteral("Photo %1 sur %2 : ").arg(m_index + 1).arg(all.size()) + shown.originalName()
        + QStringLiteral(", ajoutée le ") + Format::date(shown.addedAt(), false);
}

QString PhotoViewer::notice() const
{
    const std::shared_ptr<TuneFile> shown = photo();
    if (!shown)
        return QString();
    const std::optional<QString> path = FileStore::locate(*shown);
    // A path alone does not show that the file is there, so the disk is asked as well. An empty
    // answer means only that the file exists, not that it has been decoded.
    if (path && QFileInfo::exists(*path))
        return QString();
    return QStringLiteral("Photo pas encore téléchargée (synchronisation en cours).");
}

void PhotoViewer::move(int step)
{
    const int stepped = PhotoSelection::stepped(m_index, step, int(photos().size()));
    // A step that leads back to the same position leaves nothing to load and nothing new to
    // announce.
    if (stepped == m_index)
        return;
    m_index = stepped;
    refresh();
    // The keyboard stays where it was; what it is on is heard again, now with the photo shown.
    QWidget* focused = focusWidget();
    // Only the canvas and the arrows carry the photo's description, so the focus on another button
    // stays silent. This comes after refresh(), which renews those texts; before it, the former
    // photo would be heard.
    if (focused && (focused == m_canvas || m_arrows.contains(focused)))
        FocusAnnouncement::widget(focused);
}

// Can be called as often as needed: the texts and the visibility are worked out anew, and load()
// returns at once when the photo is the same.
void PhotoViewer::refresh()
{
    const QList<std::shared_ptr<TuneFile>> all = photos();
    const bool shown = m_index >= 0 && m_index < all.size();
    for (QAbstractButton* arrow : m_arrows)
        arrow->setVisible(all.size() >= 2);
    for (QAbstractButton* button : m_photoButtons)
        button->setVisible(shown && button->property("available").toBool());
    m_caption->setText(caption());
    m_caption->setVisible(shown);
    const QString notice = this->notice();
    // The missing file is heard too, after the caption: the spoken caption, a full stop, then the
    // notice. With the file present, the caption stands alone.
    m_canvas->setAccessibleName(spokenCaption() + (notice.isEmpty() ? QString() : QStringLiteral(". ") + notice));
    for (QAbstractButton* arrow : m_arrows)
        arrow->setAccessibleDescription(spokenCaption());
    load();
    // load() clears the image of a photo without a path but leaves the repaint to this call, which
    // also brings up a changed notice.
    m_canvas->update();
}

void PhotoViewer::load()
{
    const std::shared_ptr<TuneFile> shown = photo();
    // The position alone would miss another photo taking the same place after a deletion, and the
    // uuid alone would miss new content under the same record, so the key joins position, uuid and
    // digest.
    const QString key = QString::number(m_index) + QLatin1Char('-') + (shown ? shown->uuid() : QString())
        + QLatin1Char('-') + (shown ? shown->sha256() : QString());
    // Leaving before the counter is raised matters: a refresh for some unrelated change must not
    // discard the decode already running for this photo.
    if (key == m_loadedKey)
        return;
    m_loadedKey = key;
    // Raised even when there turns out to be nothing to decode, so that a decode still running for
    // the former photo cannot put its image back.
    const quint64 generation = ++m_generation;
    const std::optional<QString> path = shown ? FileStore::locate(*shown) : std::nullopt;
    if (!path) {
        m_image = QImage();
        // load() also runs inside the constructor, before anyone can have connected to the signal,
        // so it is not emitted directly. By the time this runs another photo may have been loaded,
        // hence the comparison.
        AfterEvent::run(this, [this, generation] {
            if (generation == m_generation)
                emit imageChanged();
        });
        return;
    }
    // The watcher belongs to the viewer: closed meanwhile, the result lands nowhere; a newer key drops it.
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, generation] {
        // Scheduled before the comparison so that an outdated watcher is freed too. It is not
        // deleted outright because its own signal is still being delivered, and its result is read
        // just below.
        watcher->deleteLater();
        if (generation != m_generation)
            return;
        m_image = watcher->result();
        m_canvas->update();
        emit imageChanged();
    });
    // The worker gets a copy of the path and nothing else, so it touches neither the viewer nor
    // the record, which may both be gone before it ends.
    const QString file = *path;
    watcher->setFuture(QtConcurrent::run([file] { return PhotoImport::thumbnail(file, PhotoImport::viewerSize); }));
}

void PhotoViewer::confirmDeletion()
{
    if (!photo())
        return;
    // One confirmation at a time. The guarded pointer is null once its dialog is gone, and
    // deleting null does nothing.
    delete m_confirmation;
    QMessageBox* dialog = Confirmation::dialog(this, QStringLiteral("Supprimer cette photo ?"),
        QStringLiteral("Elle sera retirée de l’album du véhicule sur tous vos appareils."));
    m_confirmation = dialog;
    dialog->setObjectName(QStringLiteral("photoDeletionDialog"));
    QPushButton* confirm = Confirmation::addChoices(dialog, QStringLiteral("Supprimer"));
    confirm->setObjectName(QStringLiteral("confirmPhotoDeletion"));
    // Only the confirming button deletes. Escape or the other choice leaves a different clicked
    // button, or none.
    connect(dialog, &QDialog::finished, this, [this, dialog, confirm] {
        if (dialog->clickedButton() == confirm)
            deleteShown();
    });
    dialog->open();
}

void PhotoViewer::deleteShown()
{
    const std::shared_ptr<TuneFile> shown = photo();
    ModelContext* context = m_vehicle->modelContext();
    if (!shown || !context)
        return;
    Library::remove(shown, *context);
    // The album is counted again after the removal. Deleting position 2 of 3 photos asks with
    // position 2 and a count of 2, a position that no longer exists, so the index cannot simply be
    // kept.
    const std::optional<int> next = PhotoSelection::afterDeletion(m_index, int(photos().size()));
    if (!next) {
        accept();
        return;
    }
    m_index = *next;
    refresh();
}

QCoro::Task<void> PhotoViewer::exportShown()
{
    const std::shared_ptr<TuneFile> shown = photo();
    const std::optional<QString> files = shown ? FileStore::filesFolder(*shown) : std::nullopt;
    if (!files || !m_environment.panels)
        co_return;
    // The viewer can be closed while the export waits. After the wait, no member may be touched
    // until this pointer has been tested; the photo itself is held by the local shared pointer.
    QPointer<PhotoViewer> self(this);
    const FileResult<void> exported = co_await FileStore::exportFile(*m_environment.panels, shown, *files);
    if (!self || exported)
        co_return;
    delete m_alert;
    m_alert = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Erreur fichier"), exported.error().message(), QMessageBox::Ok, this);
    m_alert->setObjectName(QStringLiteral("fileErrorAlert"));
    // The message is shown letter for letter, where Qt would otherwise guess from its content
    // whether it is rich text.
    m_alert->setTextFormat(Qt::PlainText);
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert->setWindowModality(Qt::WindowModal);
    m_alert->open();
}

bool PhotoViewer::stepKey(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)
        return false;
    const bool onPhoto = m_canvas->hasFocus();
    move(event->key() == Qt::Key_Left ? -1 : 1);
    // Qt announces the photo as the keyboard comes onto it; once there, move() announces each step.
    if (!onPhoto)
        m_canvas->setFocus(Qt::OtherFocusReason);
    event->accept();
    return true;
}

void PhotoViewer::keyPressEvent(QKeyEvent* event)
{
    if (!stepKey(event))
        QDialog::keyPressEvent(event);
}

// The constructor installs this filter on the buttons that exist at that moment; a button added
// later needs it installed as well.
bool PhotoViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && stepKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void PhotoViewer::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The keyboard starts on the first control that takes it, as Tab would reach it: the arrows step through the
    // album from there as from anywhere in the viewer.
    for (QWidget* at = nextInFocusChain(); at && at != this; at = at->nextInFocusChain()) {
        // A hidden control is passed over, such as the arrows in an album of one photo. The window
        // test leaves out message boxes, which are children of the viewer but windows of their
        // own.
        if (at->window() == this && at->isEnabled() && at->isVisibleTo(this) && (at->focusPolicy() & Qt::TabFocus)) {
            at->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void PhotoViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background());
}
