#pragma once

#include "environment/AppServices.h"

#include <QPoint>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>

class QMimeData;
class TuneFile;

// One stored file of a zone: its icon, its name on at most two lines, the detail line (size, date added, start of the
// digest), and the reveal, export and delete buttons. The whole row drags the stored copy out of the application.
// It deletes nothing itself: its delete button asks the zone, which confirms first.
class FileRow : public QWidget {
    Q_OBJECT

public:
    FileRow(const AppServices& environment, std::shared_ptr<TuneFile> file, std::function<void()> onDelete,
        std::function<void(const QString&)> onError, QWidget* parent = nullptr);

    const std::shared_ptr<TuneFile>& file() const { return m_file; }

    // The names the reveal, export and delete buttons are heard by, which tell the file they act on: "Supprimer le
    // fichier d'origine « stock.bin »". Their tooltips keep the short words.
    static QString revealName(const TuneFile& file);
    static QString exportName(const TuneFile& file);
    static QString deleteName(const TuneFile& file);
    // "12 ko · 13 déc. 2026, 15:00 · SHA 1a2b3c4d".
    static QString detailLine(const TuneFile& file);
    // The detail line as the row shows it: broken only between its parts, each of which stays on one line.
    static QString shownDetail(const TuneFile& file);
    // "SHA-256 : " and the whole digest.
    static QString digestHelp(const TuneFile& file);
    // What a drag of the row carries: the stored copy's address, offered to copy. None when the copy is missing or
    // its stored path is refused.
    static QMimeData* dragData(const TuneFile& file);

    // Shows the stored copy in the file manager; a missing copy shows nothing.
    void reveal();
    // Asks where to save a copy and writes it there; a failure goes to the zone.
    QCoro::Task<void> exportCopy();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    AppServices m_environment;
    std::shared_ptr<TuneFile> m_file;
    std::function<void()> m_onDelete;
    std::function<void(const QString&)> m_onError;
    QPoint m_pressedAt;
    bool m_pressed = false;
};
