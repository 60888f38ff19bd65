/*
 * Checks the totals per category for the month before a given one. Tests write expenses straight
 * into the database and read the provider through a container, so the query, the month bounds and
 * the rounding are tested together. Excluded and deleted expenses are left out, and so are those
 * outside the month. A read that fails gives an empty map instead of an error.
 */
#include "core/database/database.h"
#include "features/expense/data/previous_calendar_month_amounts.h"
#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "support/database_test_env.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quillet {
namespace {

class PreviousCalendarMonthAmountsTest : public ::testing::Test {
protected:
    void SetUp() override { db = test::awaitTask(ExpenseDatabase::instance().database()); }

    // Inserts directly, so the provider is not told; a test that has already read totals has to
    // send the change notice itself.
    void addExpense(const QString& category, double amount, const QDateTime& at, bool excluded = false,
                    bool deleted = false) {
        db->insert(QStringLiteral("expenses"),
                   Row{{"store", QStringLiteral("store")},
                       {"amount", amount},
                       {"categoryId", category},
                       {"date", at.toMSecsSinceEpoch()},
                       {"is_excluded_from_budget", excluded ? 1 : 0},
                       {"deleted_at", deleted ? QVariant(QStringLiteral("2025-01-02T00:00:00.000")) : QVariant()}});
    }

    // The key names the month being viewed, not the one that is summed: 1 and 2025 give the totals
    // of December 2024.
    QMap<QString, qint64> totals(ProviderContainer& container, int month, int year) {
        return test::awaitTask(container.future(previousCalendarMonthAmountsProvider(CalendarMonthKey{month, year})));
    }

    // Declared before the database pointer, so the pointer is released before the environment is
    // torn down.
    test::DatabaseTestEnv env;
    std::shared_ptr<Database> db;
};

QDateTime at(int year, int month, int day, int hour = 12, int minute = 0, int second = 0, int ms = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

TEST_F(PreviousCalendarMonthAmountsTest, JanuaryCountsDecemberOfTheYearBeforeInWholeAmounts) {
    addExpense(QStringLiteral("food"), 12.7, at(2024, 12, 1, 0, 0));          // first moment of the month
    // The last millisecond of December still counts, while the one before 1 December and the first
    // moment of January do not.
    addExpense(QStringLiteral("food"), 1000.9, at(2024, 12, 31, 23, 59, 59, 999));
    addExpense(QStringLiteral("cafe"), 4500.0, at(2024, 12, 15));
    addExpense(QStringLiteral("cafe"), 9999.0, at(2024, 12, 16), /*excluded=*/true);
    addExpense(QStringLiteral("shopping"), 700.0, at(2024, 12, 20), false, /*deleted=*/true);
    addExpense(QStringLiteral("food"), 50.0, at(2024, 11, 30, 23, 59, 59, 999));  // the month before
    addExpense(QStringLiteral("food"), 60.0, at(2025, 1, 1, 0, 0));               // the key's own month

    ProviderContainer container;
    // Each amount loses its fraction before it is added: 12.7 and 1000.9 give 12 + 1000 = 1012,
    // whereas adding first would give 1013.6 and so 1013.
    const QMap<QString, qint64> expected{{QStringLiteral("food"), 12 + 1000}, {QStringLiteral("cafe"), 4500}};
    EXPECT_EQ(totals(container, 1, 2025), expected);
}

TEST_F(PreviousCalendarMonthAmountsTest, MonthsWithinAYearAndADataChangeRecompute) {
    addExpense(QStringLiteral("food"), 300.0, at(2025, 2, 28));
    ProviderContainer container;
    EXPECT_EQ(totals(container, 3, 2025), (QMap<QString, qint64>{{QStringLiteral("food"), 300}}));
    // February looks back at January, which has no expenses; the one from 28 February must not
    // show up here.
    EXPECT_TRUE(totals(container, 2, 2025).isEmpty());

    // Less than one whole unit adds nothing, so food stays at 300 after the recompute.
    addExpense(QStringLiteral("food"), 0.99, at(2025, 2, 1));
    addExpense(QStringLiteral("transport"), 1250.5, at(2025, 2, 10));
    // The same container is read before and after, and this notice tells it that the stored
    // expenses have changed.
    notifyExpenseDataChanged(container);
    EXPECT_EQ(totals(container, 3, 2025),
              (QMap<QString, qint64>{{QStringLiteral("food"), 300}, {QStringLiteral("transport"), 1250}}));
}

TEST(PreviousCalendarMonthAmountsWithoutDatabase, AFailedReadCountsAsNoExpenses) {
    test::DatabaseTestEnv env;  // nothing opened the file
    ProviderContainer container;
    EXPECT_TRUE(test::awaitTask(container.future(previousCalendarMonthAmountsProvider(CalendarMonthKey{6, 2025})))
                    .isEmpty());
}

}  // namespace
}  // namespace quillet
