/*
 * Builds the suggested PDF name from a job, adding the client and plate only when the job has a
 * vehicle.
 */
#include "JobSheetPDF.h"

#include "WordmarkDrawing.h"

#include "model/Client.h"
#include "model/Job.h"
#include "model/Vehicle.h"

namespace JobSheetPDF {

QString defaultName(const Job& job)
{
    QStringList parts{WordmarkDrawing::productName};
    if (const auto vehicle = job.vehicle()) {
        if (const auto client = vehicle->client())
            parts.append(client->lastName());
        parts.append(vehicle->plate());
    }
    parts.append(job.date().toUTC().date().toString(Qt::ISODate));
    // An empty last name or plate would otherwise leave two spaces in a row.
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' ')) + QStringLiteral(".pdf");
}

} // namespace JobSheetPDF
