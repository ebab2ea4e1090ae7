#include "WorkshopDay.h"

#include "Drive.h"

void WorkshopDay::billingTheJob()
{
    QSKIP("to be lived");
}

void NextMorning::theBilling()
{
    QSKIP("to be lived");
}
