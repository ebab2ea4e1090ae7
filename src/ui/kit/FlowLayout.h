#pragma once

#include <QLayout>
#include <QList>

// A row that wraps: its items stand side by side at their ideal size as long as the width allows, and the ones that
// do not fit go to the next line. An item added with Qt::AlignRight ends its line at the right edge (the actions
// beside a title), or starts the next line when the line is full. The layout's height follows its width.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    void addWidget(QWidget* widget, Qt::Alignment alignment = {});
    void insertWidget(int index, QWidget* widget);

    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

private:
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
    int m_horizontal;
    int m_vertical;
    // The last height worked out for a width: the layouts above ask for it many times in one pass, and each answer
    // measures every item's text. A change of an item invalidates the layout and forgets it.
    mutable int m_heightWidth = -1;
    mutable int m_height = 0;
};
