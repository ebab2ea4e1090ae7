#pragma once

#include "DisplayList.h"
#include "Layout.h"
#include "PageView.h"

#include <QColor>
#include <QString>

#include <memory>

class Job;
class TuneFile;

// The one-page job sheet ("FICHE D'INTERVENTION") handed to the client: client, vehicle, service and price, stock
// and tuned figures, the stock read and tuned files with their SHA-256, notes and a signature line. It stays one
// page: when the files do not all fit, the list shows those that do (stock reads first) and how many are left out.
class JobSheet {
public:
    JobSheet(std::shared_ptr<const Job> job, QColor ink, QColor grey, QColor line);

    // The colours every caller passes.
    static JobSheet standard(std::shared_ptr<const Job> job);

    DisplayList draw(const QSizeF& size) const;
    PageView view() const;

    // The files the sheet lists: the job's stock reads then its tuned files, oldest first; without any, the
    // vehicle's own of those kinds.
    QList<std::shared_ptr<TuneFile>> listedFiles() const;

private:
    Layout::NodePtr body(qsizetype shownFiles) const;
    Layout::NodePtr header() const;
    Layout::NodePtr block(const QString& title, QList<Layout::NodePtr> content) const;
    Layout::NodePtr pair(const QString& label, const QString& value) const;
    Layout::NodePtr power(
        const QString& title, const QString& unit, std::optional<qint64> stock, std::optional<qint64> tuned) const;
    Layout::NodePtr clientBlock() const;
    Layout::NodePtr vehicleBlock() const;
    Layout::NodePtr serviceBlock() const;
    Layout::NodePtr filesBlock(qsizetype shownFiles) const;
    Layout::NodePtr fileEntry(const TuneFile& file) const;
    Layout::NodePtr footer() const;

    Layout::TextStyle style(double size = 9.5, QFont::Weight weight = PrintFont::regular, QColor color = {}) const;

    std::shared_ptr<const Job> m_job;
    QColor m_ink;
    QColor m_grey;
    QColor m_line;
};
