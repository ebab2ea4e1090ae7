#pragma once

#include <QListView>

// The album's grid: tiles of 150 × 108 with 8 between them, wrapping at the width. It does not scroll itself: its
// height follows its content, so that the page around it scrolls, and only the tiles inside that page's viewport
// are painted. The arrows choose a tile, which is marked while the grid holds the keyboard; Return, Enter and Space
// open it as a click does.
class PhotoGrid : public QListView {
    Q_OBJECT

public:
    explicit PhotoGrid(QWidget* parent = nullptr);

    // Whether some of the row's tile lies inside the visible part of the grid.
    bool isShowing(int row) const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The number of photos changed: the height follows.
    void rowsChanged();

signals:
    // The tile chosen with the arrows is to be opened.
    void opened(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect shownArea() const;
};
