#pragma once

#include <QAbstractListModel>

#include <memory>

class TuneFile;
class Vehicle;

// A vehicle's photos in album order (date added, oldest first), read again whenever the store's files change.
class PhotoAlbumModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit PhotoAlbumModel(std::shared_ptr<Vehicle> vehicle, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QList<std::shared_ptr<TuneFile>>& photos() const { return m_photos; }
    std::shared_ptr<TuneFile> photo(const QModelIndex& index) const;
    // The row of the photo with that uuid, or -1.
    int row(const QString& uuid) const;

    // A tile's help: the name, " · " and the date added.
    static QString help(const TuneFile& photo);

    // Reads the photos again.
    void reload();

private:
    std::shared_ptr<Vehicle> m_vehicle;
    QList<std::shared_ptr<TuneFile>> m_photos;
};
