#pragma once

#include "library/FileError.h"

#include <QString>

#include <QCoroTask>

#include <memory>

class Job;
class Panels;
class Workspace;

// The power-curve sheet as a PDF file: its suggested name and its export.
namespace PowerCurvePDF {

// "Courbe", the vehicle's brand, model and plate as stored and the job's stage (unless "—"), the empty ones left
// out, joined by spaces, then ".pdf".
QString defaultName(const Job& job);

// Exports the sheet of the job's curve as it stands now, A4, under the suggested name, the way PDFRenderer::exportPage
// does. A job whose figures make no curve asks nothing and is no error.
QCoro::Task<FileResult<void>> exportSheet(std::shared_ptr<const Job> job, Panels& panels, Workspace& workspace);

} // namespace PowerCurvePDF
