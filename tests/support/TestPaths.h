#pragma once

#include <QString>

namespace TestPaths {

// The shared folder with the validators and their fixtures; empty when it is not beside the project.
QString sharedDir();

// A folder under the build tree where tests leave files for a person to look at (images, PDFs).
QString outputDir(const QString& subfolder);

} // namespace TestPaths
