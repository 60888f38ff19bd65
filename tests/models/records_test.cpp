/*
 * Checks that income, category and fixed expense records can be turned into a database row and
 * back, and how far an odd row is tolerated. Some missing columns have a fallback, while a missing
 * required column or an id of the wrong type throws RecordFormatError. Column lists are compared
 * in order, so adding, renaming or moving a column in toMap shows up here.
 */
#include "models/category.h"
#include "models/fixed_expense.h"
#include "models/income.h"
#include "models/income_category.h"
#include "models/row_values.h"
#include "platform/clock/fake_clock.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace quillet;

TEST(RecordsTest, IncomeRoundTripsAndReadsFlagsStrictly) {
    Income income{QStringLiteral("i1"), 3000.0, QStringLiteral("income_salary"), 1741564800000,
                  QStringLiteral("Company"), std::nullopt, true, QStringLiteral("fi1"),
                  Instant::parse(u"2025-03-10T09:00:00.000"), std::nullopt};
    const Row row = income.toMap();
    EXPECT_EQ(row.columns(), (QStringList{"id", "amount", "category_id", "date", "source", "memo", "is_fixed_income",
                                          "fixed_income_id", "created_at", "updated_at"}));
    EXPECT_EQ(Income::fromMap(row), income);
    Row odd = row;
    // A flag of 2 reads as false, so being nonzero is not enough to count as set. An integer
    // amount is accepted and widened, 7 to 7.0.
    odd.set(QStringLiteral("is_fixed_income"), 2);
    odd.set(QStringLiteral("amount"), qint64(7));
    const Income read = Income::fromMap(odd);
    EXPECT_FALSE(read.isFixedIncome);
    EXPECT_EQ(read.amount, 7.0);
    // An integer id is not converted to text; the whole row is refused.
    odd.set(QStringLiteral("id"), qint64(1));
    EXPECT_THROW(Income::fromMap(odd), RecordFormatError);
}

TEST(RecordsTest, CategoriesRoundTripWithTheirFallbacks) {
    const Category food{QStringLiteral("food"), QStringLiteral("Food"), QStringLiteral("restaurant"), 0, false, 100000,
                        QStringLiteral("2024-03-01T09:00:00.000")};
    const Row row = food.toMap();
    EXPECT_EQ(row.columns(), (QStringList{"id", "name", "emoji", "sortOrder", "isDefault", "budget_amount", "updated_at"}));
    const Category read = Category::fromMap(row);
    EXPECT_EQ(read.budgetAmount, 100000);
    EXPECT_EQ(read.updatedAt, QStringLiteral("2024-03-01T09:00:00.000"));
    EXPECT_EQ(read.name, QStringLiteral("Food"));
    // This row has no sort order, default flag or budget, and still reads without an error.
    EXPECT_EQ(Category::fromMap(Row{{"id", "x"}, {"name", "X"}, {"emoji", "home"}}).sortOrder, 0);
    // When a new budget and the clear flag come together the flag wins, so the 5 is dropped.
    EXPECT_FALSE(food.copyWith({.budgetAmount = 5, .clearBudgetAmount = true}).budgetAmount);
    EXPECT_EQ(food.copyWith({.name = QStringLiteral("Meals")}).name, QStringLiteral("Meals"));

    const IncomeCategory seed = IncomeCategory::fromMap(Row{{"id", "income_salary"}, {"name", "Salary"}, {"is_seed", 1}});
    // The row carries no icon name, so this is the fallback.
    EXPECT_EQ(seed.iconName, QStringLiteral("payments"));
    EXPECT_TRUE(seed.isSeed);
    EXPECT_EQ(seed.toMap().columns(), (QStringList{"id", "name", "icon_name", "sort_order", "is_seed"}));
    EXPECT_EQ(seed.copyWith(QStringLiteral("Pay")).name, QStringLiteral("Pay"));
}

TEST(RecordsTest, FixedExpenseCreationSkippedMonthsAndRowMap) {
    // create() is given no time, yet createdAt must equal this clock's, so the clock has to exist
    // before the first record is made.
    FakeClock clock;
    struct Case {
        int day;
        int want;
    };
    // Payment days are clamped to 1 through 31: 0 becomes 1, 40 becomes 31, and 15 stays.
    for (const Case c : {Case{0, 1}, Case{40, 31}, Case{15, 15}}) {
        const auto fixed = FixedExpense::create(50000, QStringLiteral("living"), std::nullopt, QStringLiteral("Rent"), c.day);
        EXPECT_EQ(fixed.paymentDay, c.want);
        EXPECT_TRUE(fixed.isActive);
        EXPECT_TRUE(fixed.isExcludedFromBudget);
        EXPECT_EQ(fixed.createdAt, clock.nowMillisecondsSinceEpoch());
        EXPECT_EQ(QUuid::fromString(fixed.id).version(), QUuid::Random);
    }
    auto fixed = FixedExpense::create(50000, std::nullopt, 202607, QStringLiteral("Rent"), 25);
    // Having no skipped months is stored as null, not as the text of an empty array.
    EXPECT_TRUE(fixed.toMap().isNull(QStringLiteral("skipped_months")));
    const auto skipped = fixed.addSkippedMonth(2026, 8);
    // A skipped month is kept as year * 100 + month: 2026 * 100 + 8 = 202608. Adding it again
    // changes nothing, so the list holds no duplicate.
    EXPECT_EQ(skipped.skippedMonths, (QList<qint64>{202608}));
    EXPECT_EQ(skipped.addSkippedMonth(2026, 8), skipped);
    EXPECT_EQ(skipped.toMap().value(QStringLiteral("skipped_months")).toString(), QStringLiteral("[202608]"));
    EXPECT_EQ(FixedExpense::fromMap(skipped.toMap()), skipped);

    // Text that is not a list of whole numbers reads as no skipped months instead of failing the
    // row; "[1.5]" is valid JSON but still does not count.
    for (const char* text : {"[]", "not json", "[1.5]", "{\"a\":1}"}) {
        Row row = fixed.toMap();
        row.set(QStringLiteral("skipped_months"), QString::fromLatin1(text));
        EXPECT_TRUE(FixedExpense::fromMap(row).skippedMonths.isEmpty()) << text;
    }
    // The fallback for a missing exclusion flag is false, the opposite of what create() sets. The
    // active flag has no fallback, so its absence refuses the row.
    Row missing = fixed.toMap();
    missing.remove(QStringLiteral("is_excluded_from_budget"));
    EXPECT_FALSE(FixedExpense::fromMap(missing).isExcludedFromBudget);
    missing.remove(QStringLiteral("is_active"));
    EXPECT_THROW(FixedExpense::fromMap(missing), RecordFormatError);
}
