#include "WorkshopDay.h"

#include "Drive.h"

void WorkshopDay::initTestCase() { }

void WorkshopDay::cleanupTestCase() { }

void WorkshopDay::opensInTheLocalMode()
{
    QSKIP("to be lived");
}

void WorkshopDay::aClientAVehicleAndAJob()
{
    QSKIP("to be lived");
}

void NextMorning::initTestCase() { }

void NextMorning::cleanupTestCase() { }

void NextMorning::theClientAndHisVehicle()
{
    QSKIP("to be lived");
}
