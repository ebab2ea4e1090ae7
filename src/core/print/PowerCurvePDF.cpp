/*
 * Builds a job's curve and sheet and passes the sheet's view to the PDF export under a name made
 * from the job's data.
 */
#include "PowerCurvePDF.h"

#include "PDFRenderer.h"
#include "PowerCurveSheet.h"

#include "library/PowerCurve.h"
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
    // Equality in Qt treats null and empty strings alike, so this removes both and no double space
    // appears in the name.
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' ')) + QStringLiteral(".pdf");
}

QCoro::Task<FileResult<void>> exportSheet(std::shared_ptr<const Job> job, Panels& panels, Workspace& workspace)
{
    std::optional<PowerCurve> curve = PowerCurve::make(*job);
    if (!curve)
        co_return FileResult<void>();
    // The curve is fixed here, before the panel is shown.
    const PowerCurveSheet sheet = PowerCurveSheet::standard(job, std::move(*curve));
    co_return co_await PDFRenderer::exportPage(sheet.view(), PDFRenderer::a4, defaultName(*job), panels, workspace);
}

} // namespace PowerCurvePDF
