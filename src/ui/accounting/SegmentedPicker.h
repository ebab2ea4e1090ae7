#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;

// A row of segments of which exactly one is chosen, each shown by its label.
class SegmentedPicker : public QWidget {
    Q_OBJECT

public:
    SegmentedPicker(const QStringList& labels, int width, QWidget* parent = nullptr);

    int currentIndex() const;
    // Shows the segment as chosen without announcing it.
    void setCurrentIndex(int index);
    QStringList labels() const { return m_labels; }

signals:
    // The user chose a segment (also the one already chosen).
    void picked(int index);

private:
    void restyle();

    QStringList m_labels;
    QButtonGroup* m_group;
};
