#pragma once

#include <QString>

class Job;

// The power-curve sheet's suggested file name.
namespace PowerCurvePDF {

// "Courbe", the vehicle's brand, model and plate as stored and the job's stage (unless "—"), the empty ones left
// out, joined by spaces, then ".pdf".
QString defaultName(const Job& job);

} // namespace PowerCurvePDF
