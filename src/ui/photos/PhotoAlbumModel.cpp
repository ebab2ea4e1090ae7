/*
 * Presents a vehicle's photos as a flat list of shared TuneFile objects, read from the store by
 * reload. The constructor loads once, then contentChanged from the vehicle's ModelContext triggers
 * further reloads. data and photo answer from the held list alone, so rows keep their positions
 * between two reloads.
 */
#include "PhotoAlbumModel.h"

#include "model/FileOwner.h"
#include "model/ModelContext.h"
#include "model/TuneFile.h"
#include "model/Vehicle.h"
#include "platform/Format.h"

PhotoAlbumModel::PhotoAlbumModel(std::shared_ptr<Vehicle> vehicle, QObject* parent)
    : QAbstractListModel(parent), m_vehicle(std::move(vehicle))
{
    reload();
    if (ModelContext* context = m_vehicle ? m_vehicle->modelContext() : nullptr) {
        connect(context, &ModelContext::contentChanged, this, [this](RecordType type) {
            // A vehicle change counts as well, since reload empties the album once the vehicle is
            // deleted.
            if (type == RecordType::tuneFile || type == RecordType::vehicle)
                reload();
        });
    }
}

int PhotoAlbumModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_photos.size());
}

QVariant PhotoAlbumModel::data(const QModelIndex& index, int role) const
{
    const std::shared_ptr<TuneFile> file = photo(index);
    if (!file)
        return {};
    if (role == Qt::ToolTipRole)
        return help(*file);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return file->originalName();
    return {};
}

std::shared_ptr<TuneFile> PhotoAlbumModel::photo(const QModelIndex& index) const
{
    // The row is checked against the current list because an index kept from before a shrinking
    // reload can point past its end.
    if (!index.isValid() || index.model() != this || index.row() >= m_photos.size())
        return nullptr;
    return m_photos.at(index.row());
}

int PhotoAlbumModel::row(const QString& uuid) const
{
    for (qsizetype i = 0; i < m_photos.size(); ++i) {
        if (m_photos.at(i)->uuid() == uuid)
            return int(i);
    }
    return -1;
}

QString PhotoAlbumModel::help(const TuneFile& photo)
{
    return photo.originalName() + QStringLiteral(" · ") + Format::date(photo.addedAt(), false);
}

void PhotoAlbumModel::reload()
{
    QList<std::shared_ptr<TuneFile>> photos;
    if (m_vehicle && !m_vehicle->isDeleted())
        photos = FileOwner(m_vehicle).files(FileKind::photo);
    // Shared pointers compare by identity, so equal lists mean the same objects in the same order;
    // views then keep their current index, which a reset would drop.
    if (photos == m_photos) {
        // The same photos: a content may have changed all the same (a new digest after a synchronisation).
        if (!m_photos.isEmpty())
            emit dataChanged(index(0), index(int(m_photos.size()) - 1));
        return;
    }
    beginResetModel();
    m_photos = std::move(photos);
    endResetModel();
}
