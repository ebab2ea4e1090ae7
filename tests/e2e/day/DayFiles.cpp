#include "WorkshopDay.h"

#include "Drive.h"

void WorkshopDay::theJobsFilesAndSheet()
{
    QSKIP("to be lived");
}

void NextMorning::theFilesAndPhotos()
{
    QSKIP("to be lived");
}
