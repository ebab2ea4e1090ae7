#pragma once

#include "environment/AppServices.h"

#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QPointer>

#include <QCoroTask>

#include <memory>

class ModelContext;
class TuneFile;
class Vehicle;

class QAbstractButton;
class QHBoxLayout;
class QLabel;

// One photo of a vehicle's album, large, in a sheet of 1100 × 760: the arrows (buttons and keys) step through the
// album and wrap at its ends, the keys putting the keyboard on the photo, which is heard with its place in the album;
// the bar reveals the stored file, exports a copy or deletes the photo after confirmation. The image is decoded at 2200
// pixels on a worker; the previous one stays until the next is ready, and a decode that is no longer the shown photo's
// lands nowhere.
class PhotoViewer : public QDialog {
    Q_OBJECT

public:
    PhotoViewer(const AppServices& environment, std::shared_ptr<Vehicle> vehicle, int index, QWidget* parent = nullptr);

    int index() const { return m_index; }
    // The shown photo, none when the position lies outside the album.
    std::shared_ptr<TuneFile> photo() const;
    const QImage& image() const { return m_image; }
    // The line under the title: "3 / 7  ·  IMG_2041.jpg  ·  ajoutée le 13 déc. 2026"; empty without a photo.
    QString caption() const;
    // The photo as it is heard: "Photo 3 sur 7 : IMG_2041.jpg, ajoutée le 13 déc. 2026".
    QString spokenCaption() const;
    // The text over the black area while there is no image.
    QString notice() const;

    // One step through the album.
    void move(int step);
    // Asks to delete the shown photo.
    void confirmDeletion();
    // Deletes the shown photo and shows the next one, or closes with the last one gone.
    void deleteShown();
    QCoro::Task<void> exportShown();

    QMessageBox* confirmation() const { return m_confirmation; }
    QMessageBox* alert() const { return m_alert; }

signals:
    // The shown photo's image was set (decoded, or empty).
    void imageChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The arrow keys step through the album and count as handled, also with nothing to step to.
    bool stepKey(QKeyEvent* event);
    QList<std::shared_ptr<TuneFile>> photos() const;
    void refresh();
    void load();

    AppServices m_environment;
    std::shared_ptr<Vehicle> m_vehicle;
    int m_index;
    QImage m_image;
    QString m_loadedKey;
    quint64 m_generation = 0; // of the latest decode asked for: only its result is shown
    QLabel* m_caption;
    QWidget* m_canvas;
    QList<QAbstractButton*> m_arrows;
    QList<QAbstractButton*> m_photoButtons;
    QPointer<QMessageBox> m_confirmation;
    QPointer<QMessageBox> m_alert;
};
