#pragma once

#include "kit/AdaptiveGrid.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class FieldCard;
class Job;

class QDateTimeEdit;

// The details of the shown job on its page: date, service, stage, tool, read method, mileage, power and torque after,
// price and payment. Every field writes straight into the job that job() gives, which the page may change.
class JobDetailsGrid : public AdaptiveGrid {
    Q_OBJECT

public:
    explicit JobDetailsGrid(std::function<Job&()> job, QWidget* parent = nullptr);

    // Puts every field in step with the shown job; the field being typed in keeps its text.
    void refresh();

private:
    // A card in its place in the grid, for a field made in it.
    FieldCard* addCard(const QString& label);
    void catalogPicker(const QString& label, const QStringList& choices, std::function<QString()> get,
        std::function<void(const QString&)> set, const QString& name);

    std::function<Job&()> m_job;
    QDateTimeEdit* m_date = nullptr;
    QList<std::function<void()>> m_refreshers;
};
