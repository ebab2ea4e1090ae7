#pragma once

#include <QString>

class Job;

// The job sheet's suggested file name.
namespace JobSheetPDF {

// "MERVALON", the client's last name, the plate as stored and the job's date (year-month-day in UTC), the empty
// ones left out, joined by spaces, then ".pdf".
QString defaultName(const Job& job);

} // namespace JobSheetPDF
