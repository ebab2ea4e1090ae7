#pragma once

#include "queries/GlobalSearchSession.h"

#include <QDialog>

class ModelContext;
class Navigator;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

// The global search panel: one field over every client, vehicle, job, billing document and expense of the
// library, at most 40 ranked hits, ↑ ↓ to choose (wrapping), Return or a click to open the hit in its section
// through the navigator, Escape to close. It never writes to the store, and follows the store's changes while open.
// It never waits for the texts of the records still being prepared: the hits grow as those come in.
class SearchSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr QSize sheetSize{640, 520};

    SearchSheet(ModelContext* context, Navigator* navigator, QWidget* parent = nullptr);

    QString query() const;
    const QList<GlobalSearch::Hit>& hits() const { return m_hits; }
    // Whether the hits shown come from every record, none of their texts being still prepared.
    bool complete() const { return !m_search || m_search->complete(); }
    int selected() const { return m_selected; }
    // The line above the rows; empty when none is shown.
    QString hintText() const;
    QLineEdit* field() const { return m_field; }
    QListWidget* rows() const { return m_rows; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showHits();
    void makeRows(const QString& hint);
    void fillRow(QListWidgetItem* item, int index);
    void select(int row);
    void openHit(int index);

    GlobalSearchSession* m_search = nullptr;
    Navigator* m_navigator;
    QLineEdit* m_field;
    QListWidget* m_rows;
    QList<GlobalSearch::Hit> m_hits;
    QString m_hint;
    int m_selected = 0;
};
