/*
 * Pins down how the amount text of a bulk row becomes a number, and when such a row counts as
 * empty or valid. normalizedBulkAmountText() gives the text to show and parseBulkAmount() the
 * value; a row is valid only when a positive amount comes with a date.
 */
#include "features/bulk_entry/domain/bulk_amount.h"
#include "features/bulk_entry/domain/bulk_expense_row.h"
#include "platform/clock/fake_clock.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(BulkAmountTest, KeepsDecimalsAndDropsGroupingAndCurrency) {
    struct Case {
        const char* text;
        const char* written;  // as the grid writes a pasted or imported amount
        bool valid;           // an amount above 0
    };
    // Text that cannot be read as one number comes back unchanged, so "12.5.3" is kept whole,
    // while "12.50" loses its last zero and becomes "12.5".
    const Case cases[] = {
        {"12500", "12500", true},
        {"12.50", "12.5", true},
        {"12,500원", "12500", true},
        {"12,500 원", "12500", true},
        {"1,234,567.89", "1234567.89", true},
        {"₩ 3,000", "3000", true},
        {"$12.99", "12.99", true},
        {"1,200円", "1200", true},
        {"¥1200", "1200", true},
        {"3000 KRW", "3000", true},
        {"  7000  ", "7000", true},
        {".5", "0.5", true},
        {"0", "0", false},
        {"0.00", "0", false},
        {"-5,000", "-5000", false},  // never a positive amount
        {"-0.5", "-0.5", false},
        {"abc", "abc", false},
        {"원", "원", false},
        {"12.5.3", "12.5.3", false},
        {"12,500원 (카드)", "12,500원 (카드)", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(normalizedBulkAmountText(text), QString::fromUtf8(c.written)) << c.text;
        const auto value = parseBulkAmount(text);
        // Unreadable text and a readable 0 or negative amount both count as not valid. The first
        // half of the condition keeps a missing value from being read.
        EXPECT_EQ(value && *value > 0, c.valid) << c.text;
    }
    EXPECT_DOUBLE_EQ(*parseBulkAmount(QStringLiteral("12,500.75원")), 12500.75);
}

TEST(BulkAmountTest, ARowIsValidWithAPositiveAmountAndADate) {
    FakeClock clock;
    BulkExpenseRow row;
    EXPECT_TRUE(row.isEmpty());
    EXPECT_FALSE(row.isValid());
    row.categoryText = QStringLiteral("식비");
    row.memoText = QStringLiteral("memo");
    EXPECT_TRUE(row.isEmpty());  // the category and memo do not count
    row.amountText = QStringLiteral("3000");
    EXPECT_FALSE(row.isEmpty());
    EXPECT_FALSE(row.isValid());  // no date
    row.dateText = QStringLiteral("2025-01-15");
    EXPECT_TRUE(row.isValid());
    // The date is still in place, so the sign of the amount alone makes the row invalid.
    row.amountText = QStringLiteral("-3000");
    EXPECT_FALSE(row.isValid());
    row.amountText = QStringLiteral("3,000원");
    EXPECT_TRUE(row.isValid());
    row.dateText = QStringLiteral(" ");
    EXPECT_FALSE(row.isEmpty());  // texts are not trimmed for this test
}

}  // namespace
}  // namespace quillet
