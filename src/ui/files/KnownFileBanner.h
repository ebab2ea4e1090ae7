#pragma once

#include "environment/AppServices.h"
#include "model/FileOwner.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class ModelContext;
class QLabel;
class QMessageBox;
class QVBoxLayout;
class TuneFile;

// Tells that a stock read of this job or vehicle is known elsewhere in the library: the heading counts the other
// places, the first five are listed newest first, each with a button per tuned file stored there that this owner
// does not hold yet, which copies it here. Hidden, taking no room, while there is nothing to tell; it follows the
// store.
class KnownFileBanner : public QWidget {
    Q_OBJECT

public:
    KnownFileBanner(const AppServices& environment, ModelContext* context, FileOwner owner, QWidget* parent = nullptr);

    const FileOwner& owner() const { return m_owner; }
    // The places listed now, newest first.
    const QList<std::shared_ptr<TuneFile>>& matches() const { return m_matches; }
    QString headingText() const;

    // Copies the tuned file to this owner as a new tuned file; a failure shows the alert and adds nothing.
    void reuse(const std::shared_ptr<TuneFile>& tuned);
    QMessageBox* errorAlert() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void showPlaces();
    QWidget* placeRow(const TuneFile& match);

    QPointer<ModelContext> m_context;
    FileOwner m_owner;
    QList<std::shared_ptr<TuneFile>> m_matches;
    QLabel* m_heading;
    QVBoxLayout* m_places;
    QPointer<QMessageBox> m_alert;
};
