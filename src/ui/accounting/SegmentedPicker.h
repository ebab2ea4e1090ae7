#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;

// A row of segments of which exactly one is chosen, each shown by its label. A picker of choices is heard as radio
// buttons, the chosen one checked: Tab stops on the chosen one alone and the arrows choose another. A picker that
// switches the pages of a screen is heard as a list of page tabs, the chosen one selected.
class SegmentedPicker : public QWidget {
    Q_OBJECT

public:
    enum class Kind { choices, pageTabs };

    SegmentedPicker(const QStringList& labels, int width, QWidget* parent = nullptr, Kind kind = Kind::choices);

    int currentIndex() const;
    // Shows the segment as chosen without announcing it.
    void setCurrentIndex(int index);
    QStringList labels() const { return m_labels; }
    bool isPageTabs() const { return m_kind == Kind::pageTabs; }

signals:
    // The user chose a segment (also the one already chosen).
    void picked(int index);

private:
    void restyle();
    // Tab enters the row on the chosen segment.
    void keepTabOnChosen();

    QStringList m_labels;
    QButtonGroup* m_group;
    Kind m_kind;
};
