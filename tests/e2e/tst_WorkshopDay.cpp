#include "day/WorkshopDay.h"

// The day runs in a home of its own; its last step starts the program again on that home, as a second process.
MERVALON_E2E_MAIN(WorkshopDay, NextMorning)
