#pragma once

class QCoreApplication;

// Qt's own texts (the buttons and labels of the file and colour dialogs, the standard buttons) in Belgian French,
// from the translations Qt ships (Debian's qt6-translations-l10n).
namespace QtTranslations {

// Loads them into the application once; false when they are not installed, and the dialogs then speak English.
bool install(QCoreApplication& application);

} // namespace QtTranslations
