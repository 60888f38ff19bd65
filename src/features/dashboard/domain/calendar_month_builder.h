#pragma once

#include "base/error.h"
#include "features/dashboard/domain/calendar_month_data.h"
#include "features/dashboard/domain/ledger_calendar_source.h"

#include <QDate>

#include <qcoro/qcorotask.h>

namespace quillet {

// A strict source's failed read, which ends the month's build; its text is
// the failure's message.
class CalendarStateError : public Error {
public:
    using Error::Error;
};

// Builds the budget calendar of the month that holds `anyDayOfMonth`: what
// was spent each day, what counted, and the daily limit that applied then
// under the cycle and the settings in effect on that day. The reads are
// awaited one after another. A strict source's failure throws
// CalendarStateError; the other sources' failures fall back (no cycles, no
// settings, a budget of 0, nothing spent before the month, a month without
// days when the month itself cannot be read).
QCoro::Task<CalendarMonthData> buildCalendarMonthData(QDate anyDayOfMonth, LedgerCalendarSource& source);

}  // namespace quillet
