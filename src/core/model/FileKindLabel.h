#pragma once

#include "FileKind.h"

#include <QString>

// The short capital label of a kind of stored file, as its badge shows it on screen and on paper: "AVANT", "APRÈS",
// "AUTRE", "PHOTO".
QString fileKindBadge(FileKind kind);
