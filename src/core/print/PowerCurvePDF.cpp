#include "PowerCurvePDF.h"

#include "model/Job.h"
#include "model/Vehicle.h"

namespace PowerCurvePDF {

QString defaultName(const Job& job)
{
    QStringList parts{QStringLiteral("Courbe")};
    if (const auto vehicle = job.vehicle())
        parts << vehicle->brand() << vehicle->model() << vehicle->plate();
    if (job.stage() != QStringLiteral("—"))
        parts.append(job.stage());
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' ')) + QStringLiteral(".pdf");
}

} // namespace PowerCurvePDF
