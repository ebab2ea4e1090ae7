#pragma once

#include "library/FileStore.h"

#include <QDialog>

class QLabel;
class QListView;
class SearchField;

// The byte comparison window over a finished comparison: the header with the counts, the field to jump to an
// address typed in hexadecimal (the zone jumped to is heard as it is typed; Return there takes the keyboard to it,
// where elsewhere it closes the window) and "Fermer"; the names of the two files, with a note when zones were found
// beyond those kept; then the list of zones from the one holding the address on, each painted by RegionRow. It reads no
// file and changes nothing. The address and the bytes of each zone are texts the user selects with the mouse and
// copies.
class HexDiffView : public QDialog {
    Q_OBJECT

public:
    HexDiffView(FileStore::DiffResult result, const QString& originalName, const QString& modifiedName,
        QWidget* parent = nullptr);

    const FileStore::DiffResult& result() const { return m_result; }
    // The text of the jump field.
    QString jumpTo() const;
    void setJumpTo(const QString& text);
    // The zones listed for the jump field, in order.
    QList<FileStore::DiffRegion> regions() const;

    QListView* list() const { return m_list; }
    // The text selected in the list of zones; empty when nothing is.
    QString selectedText() const;
    QString summaryText() const;
    // The legend's note, empty when every zone found was kept.
    QString limitText() const;

    // Return in the jump field: the keyboard goes to the zone holding the address, when one is listed.
    void jump();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyFilter();

    FileStore::DiffResult m_result;
    SearchField* m_search;
    QLabel* m_summary;
    QLabel* m_limit;
    QListView* m_list;
};
