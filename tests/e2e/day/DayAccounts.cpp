#include "WorkshopDay.h"

#include "Drive.h"

void WorkshopDay::theAccounts()
{
    QSKIP("to be lived");
}

void WorkshopDay::searching()
{
    QSKIP("to be lived");
}

void NextMorning::theAccounts()
{
    QSKIP("to be lived");
}
