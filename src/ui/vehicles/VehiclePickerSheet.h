#pragma once

#include "kit/Sheet.h"

#include <QList>

#include <functional>
#include <memory>

class ModelContext;
class RecordListModel;
class Vehicle;

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

// The choice of the vehicle of a new job: the library's vehicles, the most recently active first, at most 60,
// narrowed as the user types in the search box, which has the focus from the start. A click on a row, or Return
// with at least one row listed, closes the sheet and then hands the vehicle to the opener, once. "Annuler" and any
// other way of closing hand nothing. The picker itself creates, changes and deletes nothing.
class VehiclePickerSheet : public Sheet {
    Q_OBJECT

public:
    static constexpr QSize sheetSize{600, 540};

    // The context must outlive the sheet.
    VehiclePickerSheet(
        ModelContext* context, std::function<void(const std::shared_ptr<Vehicle>&)> onPick, QWidget* parent = nullptr);
    ~VehiclePickerSheet() override;

    // The rows shown, in their order.
    const QList<std::shared_ptr<Vehicle>>& hits() const { return m_hits; }
    QLineEdit* searchLine() const { return m_search; }
    QListView* list() const { return m_list; }

    // Closes the sheet, then calls onPick with the vehicle; nothing after the first pick.
    void pick(const std::shared_ptr<Vehicle>& vehicle);

signals:
    // The rows shown changed.
    void hitsChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshHits();
    void scheduleRefresh();

    std::function<void(const std::shared_ptr<Vehicle>&)> m_onPick;
    std::unique_ptr<RecordListModel> m_model;
    QList<std::shared_ptr<Vehicle>> m_hits;
    bool m_picked = false;
    bool m_refreshQueued = false;

    QStackedWidget* m_pages;
    QLineEdit* m_search;
    QStackedWidget* m_results;
    QListView* m_list;
    QLabel* m_noHit;
};
