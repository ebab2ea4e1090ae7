#pragma once

#include <QLabel>

#include <memory>

class ExportProgress;

// "Documents exportés : 3 sur 12" while the accountant's package is written, wherever the export was started. It
// shows from the first document reported and goes when the export ends; "Export enregistré : …" once written.
class ExportProgressLine : public QLabel {
    Q_OBJECT

public:
    explicit ExportProgressLine(QWidget* parent = nullptr);

    static QString message(int done, int total);

    // Follows a new export: the progress to hand to it.
    std::shared_ptr<ExportProgress> start();
    // The export has ended, whatever its outcome.
    void finish();
    // The package was written: the line says where, and is told to assistive technology, until the next export.
    void written(const QString& path);
    static QString writtenMessage(const QString& path);
    // What the line says while an export runs; empty otherwise.
    QString shownText() const;

signals:
    // The line appeared or went: a sheet of a fitted height follows.
    void shownChanged();

private:
    void report(int done, int total);

    std::shared_ptr<ExportProgress> m_progress;
};
