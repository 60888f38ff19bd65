#include "features/bulk_entry/domain/bulk_expense_date.h"
#include "platform/clock/fake_clock.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Every pattern, the year rule and days that do not exist, on 10 March 2026.
TEST(BulkExpenseDateTest, ReadsEachPatternStrictly) {
    const QDate today(2026, 3, 10);
    struct Case {
        const char* text;
        QDateTime want;  // invalid: no date
    };
    const QDateTime none;
    const Case cases[] = {
        // Date and time: the year and the time are kept, whatever the year.
        {"2025-01-15 10:30:45", {QDate(2025, 1, 15), QTime(10, 30, 45)}},
        {"2025-01-15 10:30", {QDate(2025, 1, 15), QTime(10, 30)}},
        {"2025/01/15 10:30:45", {QDate(2025, 1, 15), QTime(10, 30, 45)}},
        {"2025/1/5 9:05", {QDate(2025, 1, 5), QTime(9, 5)}},
        {"2025.01.15 10:30:45", {QDate(2025, 1, 15), QTime(10, 30, 45)}},
        {"2025.01.15 10:30", {QDate(2025, 1, 15), QTime(10, 30)}},
        {"1999-01-15 10:00", {QDate(1999, 1, 15), QTime(10, 0)}},
        {"  2025-01-15 10:30  ", {QDate(2025, 1, 15), QTime(10, 30)}},
        // Dates: midnight; a year before 2000 means this year.
        {"2025-01-15", {QDate(2025, 1, 15), QTime(0, 0)}},
        {"2025-1-5", {QDate(2025, 1, 5), QTime(0, 0)}},
        {"2025/01/15", {QDate(2025, 1, 15), QTime(0, 0)}},
        {"2025.01.15", {QDate(2025, 1, 15), QTime(0, 0)}},
        {"01/15/2025", {QDate(2025, 1, 15), QTime(0, 0)}},
        {"01/15/1999", {QDate(2026, 1, 15), QTime(0, 0)}},
        {"1999-01-15", {QDate(2026, 1, 15), QTime(0, 0)}},
        {"12-25", {QDate(2026, 12, 25), QTime(0, 0)}},
        {"2000-01-01", {QDate(2000, 1, 1), QTime(0, 0)}},
        // Only the text before a blank or "T" counts as the date.
        {"2025-01-15T10:30:00.000Z", {QDate(2025, 1, 15), QTime(0, 0)}},
        {"2025-01-15 오후", {QDate(2025, 1, 15), QTime(0, 0)}},
        {"2025-01-15 25:00", {QDate(2025, 1, 15), QTime(0, 0)}},
        // Days and times that do not exist, and what is no date.
        {"2025-13-01", none},
        {"2025-02-30", none},
        {"2025-02-29", none},
        {"2024-02-29", {QDate(2024, 2, 29), QTime(0, 0)}},
        {"02-29", none},           // the year-less form checks 1970
        {"1996-02-29", none},      // the 29th does not exist this year
        {"2025-01-15 10:60", {QDate(2025, 1, 15), QTime(0, 0)}},
        {"25-01-15", none},        // years take four digits
        {"2025-001-15", none},
        {"2025-01-15x", none},
        {"20250115", none},
        {"", none},
        {"   ", none},
        {"yesterday", none},
    };
    for (const Case& c : cases) {
        const auto got = tryParseBulkExpenseDate(QString::fromUtf8(c.text), today);
        if (!c.want.isValid()) {
            EXPECT_FALSE(got.has_value()) << c.text;
        } else {
            ASSERT_TRUE(got.has_value()) << c.text;
            EXPECT_EQ(*got, c.want) << c.text;
            EXPECT_EQ(got->timeSpec(), Qt::LocalTime) << c.text;
        }
    }
}

TEST(BulkExpenseDateTest, TheCurrentYearComesFromTheClock) {
    FakeClock clock(QDateTime(QDate(2027, 6, 1), QTime(9, 0)));
    EXPECT_EQ(tryParseBulkExpenseDate(QStringLiteral("01/15/1999")), QDateTime(QDate(2027, 1, 15), QTime(0, 0)));
}

}  // namespace
}  // namespace quillet
