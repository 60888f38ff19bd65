/*
 * Checks how the date and time texts read from a payment become the timestamp of the queued
 * expense. The first test covers the time parser alone, which gives minutes after midnight or
 * nothing. The second covers the whole step, where an unreadable day or time is replaced from the
 * capture moment, each without affecting the other.
 */
#include "features/batch/domain/queue_expense_timestamp.h"

#include "support/qt_printers.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

TEST(QueueExpenseTimestampTest, TimeTextsReadOnTheTwentyFourHourClock) {
    struct Case {
        std::optional<QString> text;
        std::optional<int> minutes;
    };
    // Without a marker the hour runs from 0 to 23 and the minutes need two digits. With a marker
    // the hour must be 1 to 12: 12 AM counts as hour 0, so 12:10 AM gives 10, and 3:05 PM gives 15
    // * 60 + 5 = 905.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"  ", std::nullopt},
        {"7:05", 7 * 60 + 5},
        {" 14:20 ", 14 * 60 + 20},
        {"결제 23:59", 23 * 60 + 59},
        {"24:00", std::nullopt},
        {"7:60", std::nullopt},
        {"9:5", std::nullopt},
        {"오후 12:30", 12 * 60 + 30},
        {"오전 12:30", 30},
        {"오후 1:05", 13 * 60 + 5},
        {"오후\u30001:05", 13 * 60 + 5},  // the full-width space is white space
        {"오후 13:00", std::nullopt},
        {"3:05 PM", 15 * 60 + 5},
        {"3:05pm", 15 * 60 + 5},
        {"12:10 AM", 10},
        {"12:10 PM", 12 * 60 + 10},
        {"11:59 am", 11 * 60 + 59},
        {"13:05 PM", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseParsedTimeMinutes(c.text), c.minutes) << c.text.value_or("<none>").toStdString();
}

TEST(QueueExpenseTimestampTest, DayAndTimeFallBackToTheCaptureSeparately) {
    struct Case {
        const char* zone;
        QString date;
        std::optional<QString> time;
        QDateTime expected;
    };
    // The 42 seconds must not survive: a time taken from the capture is expected as 9:00 sharp.
    const QDateTime captured(QDate(2025, 3, 3), QTime(9, 0, 42));
    // February 30 does not exist, so the day becomes March 3 while 14:20 is kept. The New York
    // days are 23 and 25 hours long; adding 12 hours to midnight on March 9 would give 13:00
    // instead of noon.
    const Case cases[] = {
        {"Asia/Seoul", "2025-02-30", "14:20", QDateTime(QDate(2025, 3, 3), QTime(14, 20))},
        {"Asia/Seoul", "2025-13-01", std::nullopt, QDateTime(QDate(2025, 3, 3), QTime(9, 0))},
        {"Asia/Seoul", "2025-02-28", std::nullopt, QDateTime(QDate(2025, 2, 28), QTime(9, 0))},
        {"Asia/Seoul", "2024-02-29", "3:05 PM", QDateTime(QDate(2024, 2, 29), QTime(15, 5))},
        {"Asia/Seoul", "2025/02/10", "오후 13:00", QDateTime(QDate(2025, 3, 3), QTime(9, 0))},
        {"Asia/Seoul", "", "오전 12:30", QDateTime(QDate(2025, 3, 3), QTime(0, 30))},
        {"Asia/Seoul", "2025-1-5", "7:05", QDateTime(QDate(2025, 1, 5), QTime(7, 5))},
        {"America/New_York", "2025-03-09", "12:00", QDateTime(QDate(2025, 3, 9), QTime(12, 0))},
        {"America/New_York", "2025-11-02", "23:30", QDateTime(QDate(2025, 11, 2), QTime(23, 30))},
    };
    for (const Case& c : cases) {
        // Must be in place before the date-times below are built and stay until both are
        // converted, since local times take their offset from the current zone.
        ScopedTimeZone zone(c.zone);
        // Rebuilt from the plain date and time, because the table's values were made before this
        // case's zone was set.
        const QDateTime capturedHere(captured.date(), captured.time());
        const QDateTime expected(c.expected.date(), c.expected.time());
        EXPECT_EQ(resolveQueueExpenseTimestamp(capturedHere, c.date, c.time), expected.toMSecsSinceEpoch())
            << c.zone << " " << c.date.toStdString();
    }
}

}  // namespace
}  // namespace quillet::test
