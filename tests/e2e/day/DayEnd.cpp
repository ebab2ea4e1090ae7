#include "WorkshopDay.h"

#include "Drive.h"

void WorkshopDay::deleting()
{
    QSKIP("to be lived");
}

void WorkshopDay::quittingAndStartingAgain()
{
    QSKIP("to be lived");
}

void NextMorning::theDeletedStayDeleted()
{
    QSKIP("to be lived");
}
