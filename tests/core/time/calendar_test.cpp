/*
 * Checks calendar arithmetic where simple sums go wrong: fields outside their normal range, and
 * days that are not 24 hours long.
 */
#include "core/time/calendar.h"

#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(CalendarTest, RollsOutOfRangeFieldsOverAsTheMobileEditionDoes) {
    struct Case {
        int year, month, day;
        QDate expected;
    };
    // Extra days carry into the next month and day 0 is the last day of the month before. For
    // February 31, 2024, 31 - 29 leaves March 2.
    const Case cases[] = {
        {2024, 13, 1, {2025, 1, 1}},   {2024, 3, 0, {2024, 2, 29}},  {2023, 3, 0, {2023, 2, 28}},
        {2024, 0, 15, {2023, 12, 15}}, {2024, -1, 1, {2023, 11, 1}}, {2024, 1, 32, {2024, 2, 1}},
        {2024, 2, 31, {2024, 3, 2}},   {2024, 25, 1, {2026, 1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calendar::normalizedDate(c.year, c.month, c.day), c.expected)
            << c.year << "-" << c.month << "-" << c.day;
    }
    EXPECT_EQ(calendar::localDateTime(2024, 12, 31, 24, 0), QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    EXPECT_EQ(calendar::localDateTime(2024, 1, 1, 0, -1), QDateTime(QDate(2023, 12, 31), QTime(23, 59)));
}

TEST(CalendarTest, CountsWholeDaysAcrossADaylightSavingChange) {
    // Sets the zone before any local time is built. March 9 to 11 spans only 24 + 23 = 47 hours,
    // so dividing by 24 would count one day instead of two.
    test::ScopedTimeZone newYork("America/New_York");
    // 2024-03-10 has 23 hours in New York; 2024-11-03 has 25.
    EXPECT_EQ(calendar::daysBetween(QDate(2024, 3, 9), QDate(2024, 3, 11)), 2);
    EXPECT_EQ(calendar::daysBetween(QDate(2024, 11, 2), QDate(2024, 11, 4)), 2);
    EXPECT_EQ(calendar::startOfDay(QDate(2024, 3, 10)).msecsTo(calendar::startOfDay(QDate(2024, 3, 11))), 23 * 3600000LL);
    // A day ends at its last millisecond, leaving no gap before the next.
    EXPECT_EQ(calendar::endOfDay(QDate(2024, 3, 10)).addMSecs(1), calendar::startOfDay(QDate(2024, 3, 11)));
    EXPECT_EQ(calendar::localDateTime(2024, 3, 10, 12).time(), QTime(12, 0));
}

}  // namespace
}  // namespace quillet
