#pragma once

#include "platform/state/provider.h"

#include <QMap>
#include <QString>

namespace quillet {

// A calendar month; the key of the previous-month totals.
struct CalendarMonthKey {
    int month = 1;
    int year = 2000;
    auto operator<=>(const CalendarMonthKey&) const = default;
};

// Per category id, the whole amounts spent in the calendar month before the
// key's month (January gives December of the year before), budget-excluded
// expenses left out. Each amount is cut to a whole number before it is
// added. Recomputed for every key when the data version rises; a failed
// read counts as no expenses.
extern const FutureFamilyProvider<QMap<QString, qint64>, CalendarMonthKey> previousCalendarMonthAmountsProvider;

}  // namespace quillet
