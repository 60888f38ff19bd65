/*
 * Checks the totals and no-spend days of a period at two levels: the plain builder fed with lists
 * made in memory, and the provider that reads the store for a range. Between them come the cutting
 * of a cycle to today and the search links that carry the same span. Provider cases write rows,
 * await the future, change the store and notify the container before awaiting again. An unreadable
 * income store and an unreadable expense store are treated differently, and the last case pins
 * both outcomes.
 */
#include "stats_test_env.h"

#include "base/error.h"
#include "core/shell/shell_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "features/income/domain/income_repository.h"
#include "features/stats/domain/period_ledger_summary.h"
#include "features/stats/presentation/ledger_summary_search_nav.h"
#include "features/stats/presentation/period_ledger_summary_provider.h"
#include "platform/state/provider_container.h"
#include "support/qt_printers.h"

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

// The expense exists only in memory and is never saved, which lets the builder be tested without
// any range query in front of it.
Expense spent(double amount, const QDateTime& when, bool excluded = false) {
    Expense expense;
    expense.amount = amount;
    expense.date = when.toMSecsSinceEpoch();
    expense.categoryId = QStringLiteral("food");
    expense.isExcludedFromBudget = excluded;
    return expense;
}

Income earned(double amount, const QDateTime& when) {
    Income income;
    income.id = QStringLiteral("i");
    income.amount = amount;
    income.date = when.toMSecsSinceEpoch();
    return income;
}

// The end is the last millisecond of the 31st, so both ends belong to the range and it spans 31
// calendar days.
const StatsDateRange kMarch{at(2025, 3, 1), at(2025, 3, 31, 23, 59, 59, 999)};

class PeriodLedgerSummaryTest : public StatsLedgerTest {};

TEST_P(PeriodLedgerSummaryTest, TotalsRoundEachAmountAndNoSpendDaysWalkCalendarDays) {
    // Rounding comes before adding: 1.5 and 2.5 become 2 and 3, total 5, where rounding their sum
    // would give 4. Likewise 0.5 becomes 1 and 9.4 becomes 9. One spending day out of 31 leaves
    // 30.
    const PeriodLedgerSummary rounded = buildPeriodLedgerSummary(
        QList<Expense>{spent(1.5, at(2025, 3, 3, 9)), spent(2.5, at(2025, 3, 3, 18)), spent(9.4, at(2025, 3, 5, 12), true)},
        {earned(0.5, at(2025, 3, 10, 9))}, kMarch);
    // March 5 holds only a budget-excluded expense: still a day without spending.
    EXPECT_EQ(rounded, (PeriodLedgerSummary{.incomeTotal = 1, .expenseTotal = 5, .excludedTotal = 9, .noSpendDays = 30}));

    // The lists count whole; an end before the start counts no day.
    const PeriodLedgerSummary reversed = buildPeriodLedgerSummary(QList<Expense>{spent(-2.5, at(2025, 1, 1, 9))},
                                                                  {earned(100, at(2024, 1, 1))},
                                                                  {kMarch.end, kMarch.start});
    // Halves round away from zero, so -2.5 gives -3. Both entries are dated outside the range and
    // still count, because the builder does not filter; whoever calls it has to pass lists already
    // limited to the range.
    EXPECT_EQ(reversed, (PeriodLedgerSummary{.incomeTotal = 100, .expenseTotal = -3, .excludedTotal = 0, .noSpendDays = 0}));
}

TEST_P(PeriodLedgerSummaryTest, ACycleRangeEndsAtTheEarlierOfItsLastDayAndToday) {
    // Today falls inside the running cycle, whose range then ends at the last millisecond of today
    // and not at 15:00. The past cycle ended on 24 March, before today, and keeps its own end.
    const QDateTime now = at(2025, 4, 2, 15);
    const BudgetCycle running{at(2025, 3, 25), at(2025, 4, 24, 23, 59, 59, 999), 25, false};
    const BudgetCycle past{at(2025, 2, 25), at(2025, 3, 24, 23, 59, 59, 999), 25, false};
    EXPECT_EQ(resolveLedgerRangeForCycle(running, now), (StatsDateRange{at(2025, 3, 25), at(2025, 4, 2, 23, 59, 59, 999)}));
    EXPECT_EQ(resolveLedgerRangeForCycle(past, now), (StatsDateRange{at(2025, 2, 25), at(2025, 3, 24, 23, 59, 59, 999)}));
}

TEST_P(PeriodLedgerSummaryTest, SearchLinksCarryTheEncodedSpanTheLedgerAndTheTypes) {
    // Colons are percent-encoded and the times are wall-clock times without an offset, so the
    // expected text is the same in every zone of the suite.
    const QString span = QStringLiteral("/expense/search?autoFocus=false&cycleStart=2025-03-01T00%3A00%3A00.000"
                                        "&cycleEnd=2025-03-31T23%3A59%3A59.999");
    EXPECT_EQ(LedgerSummarySearchNav::expenseUrl(kMarch.start, kMarch.end, LedgerRef::personal()), span + "&types=expense");
    EXPECT_EQ(LedgerSummarySearchNav::incomeUrl(kMarch.start, kMarch.end, LedgerRef::personal()), span + "&types=income");
    // A shared ledger puts its groupId between the span and the types, while a personal link has
    // no groupId at all.
    EXPECT_EQ(LedgerSummarySearchNav::netUrl(kMarch.start, kMarch.end, LedgerRef::shared("g1")),
              span + "&groupId=g1&types=all");
    // In a group id the space becomes %20 but parentheses stay as they are.
    EXPECT_EQ(LedgerSummarySearchNav::expenseUrl(kMarch.start, kMarch.end, LedgerRef::shared("family (home)")),
              span + "&groupId=family%20(home)&types=expense");
}

TEST_P(PeriodLedgerSummaryTest, ThePersonalSummaryReadsTheRangeAndFollowsTheDataVersion) {
    addExpense(12000, at(2025, 3, 1, 0, 0));
    // This lies half a second into the range's last second and must be read. It rounds to 3001 in
    // the excluded total and leaves 31 March a no-spend day.
    addExpense(3000.5, at(2025, 3, 31, 23, 59, 59, 500), true);
    addExpense(999, at(2025, 4, 1, 0, 0));  // the day after the range
    addIncome(QStringLiteral("in"), 2500000, at(2025, 3, 25, 9));
    addIncome(QStringLiteral("out"), 7, at(2025, 4, 1, 0, 0));
    ProviderContainer container;
    const auto& march = periodLedgerSummaryProvider(kMarch);
    container.listen(march, nullptr, [](const AsyncValue<PeriodLedgerSummary>&) {});
    EXPECT_EQ(awaitTask(container.future(march)),
              (PeriodLedgerSummary{.incomeTotal = 2500000, .expenseTotal = 12000, .excludedTotal = 3001, .noSpendDays = 30}));

    // The 15th becomes the second spending day, so 31 - 2 = 29. The notification has to come
    // before the future is asked for, or the summary could still be the earlier one.
    addExpense(500, at(2025, 3, 15, 12));
    notifyExpenseDataChanged(container);
    EXPECT_EQ(awaitTask(container.future(march)).noSpendDays, 29);
}

TEST_P(PeriodLedgerSummaryTest, AFailedExpenseReadFailsTheSummaryAndAFailedIncomeReadCountsNone) {
    // Only save is overridden, so every read falls to the behaviour of the IncomeRepository base
    // class. The 5000 stored below must therefore not show up in the total.
    class UnreadableIncomes final : public IncomeRepository {
    public:
        Result<QString> save(const Income&) override { return Failure(QStringLiteral("Failed to save income: unreadable")); }
    };
    addExpense(1000, at(2025, 3, 2, 12));
    addIncome(QStringLiteral("in"), 5000, at(2025, 3, 2, 9));
    ProviderContainer container(
        std::vector<Override>{incomeRepositoryProvider.overrideWithValue(std::make_shared<UnreadableIncomes>())});
    const auto& march = periodLedgerSummaryProvider(kMarch);
    container.listen(march, nullptr, [](const AsyncValue<PeriodLedgerSummary>&) {});
    EXPECT_EQ(awaitTask(container.future(march)),
              (PeriodLedgerSummary{.incomeTotal = 0, .expenseTotal = 1000, .excludedTotal = 0, .noSpendDays = 30}));

    // Without its table the expense query fails. The notification is what makes the provider read
    // again instead of keeping the summary it already holds.
    db->execute(QStringLiteral("DROP TABLE expenses"));
    notifyExpenseDataChanged(container);
    // Through the provider the failure arrives as a thrown Error and not as a failed Result.
    // ADD_FAILURE catches the other outcome, a summary that came back normally.
    try {
        awaitTask(container.future(march));
        ADD_FAILURE() << "a summary without its expenses";
    } catch (const Error& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Failed to fetch expenses by date range"))) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, PeriodLedgerSummaryTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
