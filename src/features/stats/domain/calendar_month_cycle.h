#pragma once

#include "features/budget/domain/budget_cycle.h"

namespace quillet {

// One calendar month as a budget cycle, whatever the user's cycle start day:
// the desktop statistics views show calendar months.
BudgetCycle calendarMonthCycle(int year, int month);

// The calendar month before (year, month); January gives December of the
// year before.
BudgetCycle previousCalendarMonthCycle(int year, int month);

}  // namespace quillet
