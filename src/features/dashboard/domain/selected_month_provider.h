#pragma once

#include "platform/clock/clock.h"
#include "platform/state/provider.h"

#include <QDateTime>

namespace quillet {

// The month the calendar tab and the expenses tab's month selector show:
// the first day of a month at 00:00 local time, at first the current month.
inline const StateProvider<QDateTime> selectedMonthProvider{
    [](Ref&) {
        const QDate today = Clock::current().today();
        return QDate(today.year(), today.month(), 1).startOfDay();
    },
    QStringLiteral("selectedMonthProvider")};

}  // namespace quillet
