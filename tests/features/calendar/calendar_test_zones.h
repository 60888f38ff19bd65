#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "models/expense.h"
#include "platform/clock/fake_clock.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <memory>

namespace quillet::test {

// The calendar suites run in Seoul and again in New York, whose daylight
// saving days have 23 and 25 hours: every day count must stay by date.
inline const char* const kCalendarZones[] = {"Asia/Seoul", "America/New_York"};

inline std::string zoneName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return name;
}

// A fixture in the zone of the parameter with the product clock at
// 15 April 2025, noon local time.
class CalendarZoneTest : public ::testing::TestWithParam<const char*> {
protected:
    CalendarZoneTest() : zone(GetParam()), clock(std::make_unique<FakeClock>(QDateTime(QDate(2025, 4, 15), QTime(12, 0)))) {}

    ScopedTimeZone zone;
    std::unique_ptr<FakeClock> clock;
};

inline Expense spent(double amount, const QDate& day, const QString& category = QStringLiteral("food"), bool excluded = false,
                     int hour = 12) {
    Expense expense;
    expense.amount = amount;
    expense.date = QDateTime(day, QTime(hour, 0)).toMSecsSinceEpoch();
    expense.categoryId = category;
    expense.store = QStringLiteral("shop");
    expense.isExcludedFromBudget = excluded;
    return expense;
}

// The cycle from the first day's midnight to one millisecond before the day after the last.
inline BudgetCycle cycleOf(const QDate& first, const QDate& last, int startDay = 1) {
    return BudgetCycle{first.startOfDay(), last.addDays(1).startOfDay().addMSecs(-1), startDay, false};
}

}  // namespace quillet::test
