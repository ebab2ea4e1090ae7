/*
 * Supplies the search text, order, filter and row texts of the vehicle list. setup() ties the
 * first two together in one description, and makeModel builds a live model from it. setFuel then
 * narrows a model already made, by a value such as those fuelChoices gathers. The texts of a row
 * are worked out from the vehicle at each call.
 */
#include "VehicleList.h"

#include "RecordReaders.h"
#include "model/Client.h"
#include "model/ModelContext.h"
#include "model/Vehicle.h"
#include "platform/CollationKeys.h"
#include "platform/Text.h"

#include <QSet>

#include <algorithm>

namespace VehicleList {

QString compact(const QString& text)
{
    return Text::compact(Text::folded(text));
}

QString searchText(const Vehicle& vehicle)
{
    // A vehicle without an owner still gives an empty last field, so its text ends with a blank.
    const auto owner = vehicle.client();
    return QStringList{vehicle.displayName(), vehicle.engine(), vehicle.plate(), vehicle.vin(), vehicle.ecu(),
        vehicle.tcu(), owner ? owner->fullName() : QString()}
        .join(u' ');
}

RecordListModel::Setup setup()
{
    auto setup = RecordListModel::setup<Vehicle>(searchText, RecordReaders::vehiclesReading, true);
    setup.sharedKeys = QStringLiteral("vehicleList");
    setup.sortTexts
        = [](const Record& record) { return QStringList{static_cast<const Vehicle&>(record).displayName()}; };
    // Each call makes a function that holds its own CollationKeys. It reads name.at(0), the one
    // text that sortTexts gives, so the two must change together.
    setup.sortKeyMaker
        = [] { return [keys = CollationKeys()](const QStringList& name) { return keys.of(name.at(0)); }; };
    return setup;
}

std::unique_ptr<RecordListModel> makeModel(ModelContext& context, QObject* parent)
{
    return std::make_unique<RecordListModel>(context, setup(), parent);
}

void setFuel(RecordListModel& model, const std::optional<QString>& fuel)
{
    // No fuel clears the filter, while an empty text is a fuel like any other and lists the
    // vehicles whose fuel is empty.
    if (!fuel) {
        model.setFilter<Vehicle>({});
        return;
    }
    model.setFilter<Vehicle>([wanted = *fuel](const Vehicle& vehicle) { return vehicle.fuel() == wanted; });
}

namespace {

// A few fuels among many vehicles: a fuel like the one before it, most often the same shared text, is not looked up.
class FuelsSeen {
public:
    void add(const QString& fuel)
    {
        // Only a run of equal fuels is cut short here: for A, A, B, A the set is asked three
        // times, and drops the last A itself.
        if (fuel.isEmpty() || fuel == m_last)
            return;
        m_last = fuel;
        m_seen.insert(fuel);
    }
    QStringList choices() const
    {
        QStringList choices(m_seen.begin(), m_seen.end());
        // A QSet has no order of its own, so without the sort the choices could change places
        // between two calls.
        std::sort(choices.begin(), choices.end(),
            [](const QString& a, const QString& b) { return Text::compareCodePoints(a, b) < 0; });
        return choices;
    }

private:
    QSet<QString> m_seen;
    QString m_last;
};

} // namespace

QStringList fuelChoices(const QList<std::shared_ptr<Vehicle>>& vehicles)
{
    FuelsSeen seen;
    for (const auto& vehicle : vehicles)
        seen.add(vehicle->fuel());
    return seen.choices();
}

QStringList fuelChoices(const ModelContext& context)
{
    FuelsSeen seen;
    context.forEach<Vehicle>([&seen](const Vehicle& vehicle) { seen.add(vehicle.fuel()); });
    return seen.choices();
}

QString subtitle(const Vehicle& vehicle)
{
    const auto owner = vehicle.client();
    QStringList parts;
    for (const QString& part : {owner ? owner->fullName() : QString(), vehicle.engine()}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral(" · "));
}

QString jobCount(const Vehicle& vehicle)
{
    const auto count = vehicle.jobs().size();
    return count > 0 ? QString::number(count) + QStringLiteral(" interv.") : QStringLiteral("—");
}

QString emptyText(bool hasVehicles)
{
    return hasVehicles ? QStringLiteral("Aucun résultat")
                       : QStringLiteral("Ajoutez un véhicule depuis la fiche d’un client");
}

QString rowText(const Vehicle& vehicle)
{
    // jobCount is never empty: a vehicle without jobs still ends with the dash.
    return Text::joinPresent(
        {vehicle.displayName(), subtitle(vehicle), vehicle.plate().toUpper(), jobCount(vehicle)}, QStringLiteral(", "));
}

} // namespace VehicleList
