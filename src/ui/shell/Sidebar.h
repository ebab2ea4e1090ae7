#pragma once

#include "environment/AppSection.h"

#include <QWidget>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

// The main window's left column: the mark (the workshop's logo, else the product's) with its caption, the global
// search button, the list of the seven sections, and the footer given by the window pinned below.
class Sidebar : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumWidth = 210;
    static constexpr int defaultWidth = 230;

    Sidebar(QWidget* footer, QWidget* parent = nullptr);

    // The highlighted row; none when no row is.
    std::optional<AppSection> section() const;
    void setSection(std::optional<AppSection> section);
    // The count shown on the Clients row; 0 shows none.
    void setClientsBadge(int count);

    QPushButton* searchButton() const { return m_search; }
    QListWidget* list() const { return m_list; }
    QString caption() const;

signals:
    // The user picked a row.
    void sectionPicked(AppSection section);
    void searchRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshMark();

    QWidget* m_markSlot;
    QWidget* m_mark = nullptr;
    QLabel* m_caption;
    QPushButton* m_search;
    QListWidget* m_list;
};
