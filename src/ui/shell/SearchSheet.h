#pragma once

#include "queries/GlobalSearch.h"

#include <QDialog>

class ModelContext;
class Navigator;
class QLabel;
class QLineEdit;
class QListWidget;

// The global search panel: one field over every client, vehicle, job, billing document and expense of the
// library, at most 40 ranked hits, ↑ ↓ to choose (wrapping), Return or a click to open the hit in its section
// through the navigator, Escape to close. It never writes to the store, and follows the store's changes while open.
class SearchSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr QSize sheetSize{640, 520};

    SearchSheet(ModelContext* context, Navigator* navigator, QWidget* parent = nullptr);

    QString query() const;
    const QList<GlobalSearch::Hit>& hits() const { return m_hits; }
    int selected() const { return m_selected; }
    // The line above the rows; empty when none is shown.
    QString hintText() const;
    QLineEdit* field() const { return m_field; }
    QListWidget* rows() const { return m_rows; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void select(int row);
    void openHit(int index);

    ModelContext* m_context;
    Navigator* m_navigator;
    QLineEdit* m_field;
    QListWidget* m_rows;
    QList<GlobalSearch::Hit> m_hits;
    QString m_hint;
    int m_selected = 0;
};
