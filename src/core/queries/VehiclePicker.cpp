/*
 * Builds the picker's live list, ordered by each vehicle's latest job, and cuts it to its first
 * rows. The order comes from lastActivityMoment, which makeModel turns into a byte key.
 * lastActivity follows the same rule but gives a date, so a change to one belongs in the other.
 */
#include "VehiclePicker.h"

#include "RecordReaders.h"
#include "model/Client.h"
#include "model/Job.h"
#include "model/Vehicle.h"

#include <QtEndian>

#include <algorithm>
#include <limits>

namespace VehiclePicker {

QString searchText(const Vehicle& vehicle)
{
    const auto owner = vehicle.client();
    return QStringList{
        vehicle.displayName(), vehicle.engine(), vehicle.plate(), vehicle.vin(), owner ? owner->fullName() : QString()}
        .join(u' ');
}

QDateTime lastActivity(const Vehicle& vehicle)
{
    const auto jobs = vehicle.jobs();
    if (jobs.isEmpty())
        return vehicle.createdAt();
    const Job* latest = jobs.first().get();
    qint64 latestMoment = latest->moment();
    for (const auto& job : jobs) {
        // Strictly later, so among jobs of the same moment the first one gives the date.
        if (const qint64 moment = job->moment(); moment > latestMoment) {
            latest = job.get();
            latestMoment = moment;
        }
    }
    return latest->date();
}

qint64 lastActivityMoment(const Vehicle& vehicle)
{
    const auto jobs = vehicle.jobs();
    if (jobs.isEmpty())
        return vehicle.createdAt().toMSecsSinceEpoch();
    qint64 latest = jobs.first()->moment();
    for (const auto& job : jobs)
        latest = std::max(latest, job->moment());
    return latest;
}

std::unique_ptr<RecordListModel> makeModel(ModelContext& context, QObject* parent)
{
    auto setup = RecordListModel::setup<Vehicle>(searchText, RecordReaders::vehiclesByActivityReading, true);
    setup.sharedKeys = QStringLiteral("vehiclePicker");
    // The latest moment first: its milliseconds turned around, big-endian, so that byte order is time order.
    setup.sortKey = [](const Record& record) {
        QByteArray key(sizeof(quint64), Qt::Uninitialized);
        const qint64 moment = lastActivityMoment(static_cast<const Vehicle&>(record));
        // Moment 2000 gives the maximum less 2000, which is smaller than the maximum less 1000, so
        // it sorts before moment 1000. A moment before 1970 is negative: -1 gives the maximum plus
        // 1, which fits the unsigned type and sorts after 0.
        qToBigEndian<quint64>(quint64(std::numeric_limits<qint64>::max()) - quint64(moment), key.data());
        return key;
    };
    return std::make_unique<RecordListModel>(context, std::move(setup), parent);
}

QList<std::shared_ptr<Vehicle>> hits(const RecordListModel& model)
{
    QList<std::shared_ptr<Vehicle>> first;
    // A model with fewer rows than maxHits gives them all.
    const int count = std::min(model.rowCount(), maxHits);
    first.reserve(count);
    for (int row = 0; row < count; ++row)
        first.append(model.at<Vehicle>(row));
    return first;
}

} // namespace VehiclePicker
