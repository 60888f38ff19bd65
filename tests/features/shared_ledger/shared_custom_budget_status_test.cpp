/*
 * Checks how a shared group's custom budget turns expenses and dated settings rows into a status:
 * the amount, what was carried in and what was used. The small builders at the top make a budget,
 * its history rows and expenses that share the id b-1 and the group g-1, and the tests pass them
 * to the domain functions. Fixed tables pin the rules down with round numbers, first for the whole
 * status, then for the rollover chain, the usage sum and the choice of settings. The last test
 * compares the chain with a slow, literal version of the same rule on random data from a fixed
 * seed.
 */
#include "features/shared_ledger/domain/shared_custom_budget_status.h"

#include "core/rounding.h"
#include "features/budget/domain/custom_budget_period_service.h"
#include "platform/clock/fake_clock.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Builds local time, as the startOfDay() calls below do, so expenses and period edges are compared
// in one zone whatever the machine is set to.
QDateTime localAt(int year, int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// The start date fixes where the periods fall: the default of 1 January gives calendar months,
// while 15 January gives periods that run from the 15th to the 14th. An empty category list means
// that expenses of any category count.
CustomBudgetEntity monthlyBudget(qint64 amount, bool rollover, QStringList categories = {}, QDate start = QDate(2025, 1, 1)) {
    CustomBudgetEntity budget;
    budget.id = QStringLiteral("b-1");
    budget.name = QStringLiteral("Living");
    budget.amount = amount;
    budget.categoryIds = std::move(categories);
    budget.periodType = CustomBudgetPeriodType::monthly;
    budget.startDate = start.startOfDay();
    budget.rolloverEnabled = rollover;
    return budget;
}

// A row holds the settings that apply from the start of the given day. Its id matches the one
// monthlyBudget() sets, so the rows belong to that budget.
CustomBudgetHistoryEntity historyRow(QDate from, qint64 amount, bool rollover, QStringList categories = {}) {
    CustomBudgetHistoryEntity row;
    row.customBudgetId = QStringLiteral("b-1");
    row.amount = amount;
    row.categoryIds = std::move(categories);
    row.rolloverEnabled = rollover;
    row.effectiveFrom = from.startOfDay();
    return row;
}

// The date is stored as milliseconds since the epoch while the amount stays a double, so rounding
// to whole units is left to the code under test.
SharedExpense spent(const QDateTime& when, double amount, const QString& category = QStringLiteral("food"), bool excluded = false) {
    SharedExpense expense;
    expense.groupId = QStringLiteral("g-1");
    expense.sharedCategoryId = category;
    expense.amount = amount;
    expense.date = when.toMSecsSinceEpoch();
    expense.isExcludedFromBudget = excluded;
    return expense;
}

// One row of the table: the inputs, then what the status must report. When hasStatus is false the
// last three numbers are not compared, because the loop moves on before it reaches them.
struct StatusCase {
    const char* name;
    QDateTime now;
    CustomBudgetEntity budget;
    QList<CustomBudgetHistoryEntity> histories;
    QList<SharedExpense> expenses;
    bool hasStatus;
    qint64 amount;
    qint64 carryOver;
    qint64 used;
};

// The budget passed in carries the newest settings, while the history rows say what applied when.
// That is why several cases expect an amount other than the budget's own: with 500 on the budget
// and a row dated 15 March, April still reports 100, since no monthly period starts on that day.
TEST(SharedCustomBudgetStatusTest, TheStatusFollowsTheRulesOfTheCurrentPeriod) {
    const QDateTime march10 = localAt(2025, 3, 10, 12);
    // A one-off budget has a single period, here 1 to 31 January. On 10 March that period is over
    // and no other follows, so there is nothing to report even though it has rollover on and an
    // expense.
    CustomBudgetEntity endedOneOff = monthlyBudget(100, true);
    endedOneOff.periodType = CustomBudgetPeriodType::oneOff;
    endedOneOff.endDate = localAt(2025, 1, 31);
    // The carry runs through the completed periods in order. In the rollover case January leaves
    // 100 - 80 = 20, and February leaves 20 + 100 - 130 = -10, which March takes over as a
    // deficit. In the last case the cafe expense of 999 is outside the budget's categories, so the
    // carry is 20 and then 20 + 100 - 60 = 60.
    const StatusCase cases[] = {
        {"100 without rollover, 30 spent", march10, monthlyBudget(100, false), {historyRow(QDate(2025, 1, 1), 100, false)},
         {spent(localAt(2025, 3, 2), 30), spent(localAt(2025, 2, 2), 500)}, true, 100, 0, 30},
        {"rollover: 80 and 130 spent before carry -10", march10, monthlyBudget(100, true),
         {historyRow(QDate(2025, 1, 1), 100, true)}, {spent(localAt(2025, 1, 5), 80), spent(localAt(2025, 2, 5), 130)}, true, 100,
         -10, 0},
        {"a raise for the next period leaves this one at the old amount", march10, monthlyBudget(200, false),
         {historyRow(QDate(2025, 1, 1), 100, false), historyRow(QDate(2025, 4, 1), 200, false)}, {}, true, 100, 0, 0},
        {"from the next period on the raise applies", localAt(2025, 4, 10), monthlyBudget(200, false),
         {historyRow(QDate(2025, 1, 1), 100, false), historyRow(QDate(2025, 4, 1), 200, false)}, {}, true, 200, 0, 0},
        {"a row dated inside a period is ignored", localAt(2025, 4, 10), monthlyBudget(500, false),
         {historyRow(QDate(2025, 1, 1), 100, false), historyRow(QDate(2025, 3, 15), 500, false)}, {}, true, 100, 0, 0},
        {"excluded and other categories never count", march10, monthlyBudget(100, false, {"food"}), {},
         {spent(localAt(2025, 3, 2), 10), spent(localAt(2025, 3, 3), 20, "cafe"), spent(localAt(2025, 3, 4), 40, "food", true)}, true,
         100, 0, 10},
        {"an empty list counts every category", march10, monthlyBudget(100, false), {},
         {spent(localAt(2025, 3, 2), 10), spent(localAt(2025, 3, 3), 20, "cafe"), spent(localAt(2025, 3, 4), 40, "food", true)}, true,
         100, 0, 30},
        {"later today counts, tomorrow does not", march10, monthlyBudget(100, false), {},
         {spent(localAt(2025, 3, 10, 23, 59), 7), spent(localAt(2025, 3, 11, 0, 0), 50)}, true, 100, 0, 7},
        {"an ended one-off budget has no status", march10, endedOneOff, {historyRow(QDate(2025, 1, 1), 100, true)},
         {spent(localAt(2025, 1, 5), 80)}, false, 0, 0, 0},
        {"no history rows: the budget's own settings", march10, monthlyBudget(100, true, {"food"}), {},
         {spent(localAt(2025, 1, 5), 80), spent(localAt(2025, 2, 5), 60), spent(localAt(2025, 2, 6), 999, "cafe"),
          spent(localAt(2025, 3, 5), 5)},
         true, 100, 60, 5},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock{c.now};
        const std::optional<CustomBudgetStatusEntity> status = computeSharedCustomBudgetStatus(c.now, c.budget, c.expenses, c.histories);
        // This must hold before the status is read: the lines below dereference it, and the cases
        // that expect none stop at the check that follows.
        ASSERT_EQ(status.has_value(), c.hasStatus);
        if (!status) continue;
        EXPECT_EQ(status->amount, c.amount);
        EXPECT_EQ(status->carryOver, c.carryOver);
        EXPECT_EQ(status->usedAmount, c.used);
        EXPECT_EQ(status->budget, c.budget);
        // Both ends of the period are inclusive, the end being its last millisecond rather than
        // the start of the next period.
        EXPECT_TRUE(status->periodStart <= c.now && c.now <= status->periodEnd);
    }
}

// The carry between periods is signed, so overspending lowers the next period. A period with
// rollover off neither takes a carry in nor hands one on, which cuts the chain at that point.
TEST(SharedCustomBudgetStatusTest, TheChainCarriesDeficitsAndResetsWhereRolloverIsOff) {
    const CustomBudgetEntity budget = monthlyBudget(100, true);
    const QDateTime april10 = localAt(2025, 4, 10, 12);
    // With a start on 1 January and now in April, the completed periods are January, February and
    // March. April is still running and is not part of the chain.
    const QList<CustomBudgetPeriod> completed = CustomBudgetPeriodService::completedPeriodsBefore(april10, budget);
    ASSERT_EQ(completed.size(), 3);
    const QList<SharedExpense> expenses{spent(localAt(2025, 1, 5), 80), spent(localAt(2025, 2, 5), 130), spent(localAt(2025, 3, 5), 30)};

    // On throughout: 20, then -10 carried on, then 60.
    const auto onThroughout =
        sharedCustomBudgetRolloverChain(budget, completed, expenses, {historyRow(QDate(2025, 1, 1), 100, true)});
    ASSERT_EQ(onThroughout.entries.size(), 3);
    EXPECT_EQ(onThroughout.entries[0].carriedOut, 20);
    EXPECT_EQ(onThroughout.entries[1].carriedIn, 20);
    EXPECT_EQ(onThroughout.entries[1].carriedOut, -10);
    EXPECT_EQ(onThroughout.entries[2].carriedOut, 60);
    EXPECT_EQ(onThroughout.finalCarry, 60);

    // On, off, on: the second period carries nothing and the third starts from 0.
    const auto onOffOn = sharedCustomBudgetRolloverChain(
        budget, completed, expenses,
        {historyRow(QDate(2025, 1, 1), 100, true), historyRow(QDate(2025, 2, 1), 100, false), historyRow(QDate(2025, 3, 1), 100, true)});
    ASSERT_EQ(onOffOn.entries.size(), 3);
    EXPECT_EQ(onOffOn.entries[0].carriedOut, 20);
    EXPECT_EQ(onOffOn.entries[1].carriedIn, 0);
    EXPECT_EQ(onOffOn.entries[1].carriedOut, 0);
    EXPECT_EQ(onOffOn.entries[1].spent, 130);
    EXPECT_EQ(onOffOn.entries[2].carriedIn, 0);
    EXPECT_EQ(onOffOn.entries[2].carriedOut, 70);
    EXPECT_EQ(onOffOn.finalCarry, 70);

    // An ended one-off budget has no completed periods and so no entries.
    CustomBudgetEntity oneOff = budget;
    oneOff.periodType = CustomBudgetPeriodType::oneOff;
    oneOff.endDate = localAt(2025, 1, 31);
    EXPECT_TRUE(CustomBudgetPeriodService::completedPeriodsBefore(april10, oneOff).isEmpty());
    EXPECT_TRUE(sharedCustomBudgetRolloverChain(oneOff, {}, expenses, {}).entries.isEmpty());
}

// The sum is built from amounts rounded one by one, with halves going away from zero. The optional
// last argument limits the sum to the end of that day, not to the moment itself.
TEST(SharedCustomBudgetStatusTest, UsageRoundsEachAmountAndCutsOffAtTheEndOfTheDayAsked) {
    // The end is the start of 1 April less one millisecond, the same inclusive form of the
    // period's last instant that the sums compare against.
    const CustomBudgetPeriod march{localAt(2025, 3, 1), QDate(2025, 3, 31).addDays(1).startOfDay().addMSecs(-1)};
    struct Case {
        double amount;
        qint64 counted;
    };
    // The value 2.5 tells the rule apart from rounding halves to the even number, which would give
    // 2. The value -1.5 shows that a refund is rounded away from zero as well, to -2 and not to
    // -1.
    for (const Case c : {Case{1.5, 2}, Case{2.5, 3}, Case{-1.5, -2}, Case{0.4, 0}}) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(_usageIn({spent(localAt(2025, 3, 3), c.amount)}, march, {}), c.counted);
    }
    // The amounts are powers of ten, so the digits of a sum show which expenses were counted. The
    // whole of March gives 10 + 100 + 1000 = 1110. Asked at 08:00 on 10 March it gives 10 + 100 =
    // 110: the expense at 23:59 that day is in, the one at midnight after it is out.
    const QList<SharedExpense> expenses{spent(localAt(2025, 2, 28, 23, 59), 1), spent(localAt(2025, 3, 1), 10),
                                        spent(localAt(2025, 3, 10, 23, 59), 100), spent(localAt(2025, 3, 11), 1000),
                                        spent(localAt(2025, 4, 1), 10000)};
    EXPECT_EQ(_usageIn(expenses, march, {}), 1110);
    EXPECT_EQ(_usageIn(expenses, march, {}, localAt(2025, 3, 10, 8)), 110);
}

// Covers the two steps that pick settings and the date from which expenses are needed. Periods
// start on the 15th here, so a date that would fit a calendar month can lie off the grid.
TEST(SharedCustomBudgetStatusTest, SettingsAndTheGridFollowTheBudgetsPeriods) {
    CustomBudgetEntity budget = monthlyBudget(100, false, {"food"}, QDate(2025, 1, 15));
    const QList<CustomBudgetHistoryEntity> rows{historyRow(QDate(2025, 1, 15), 100, false), historyRow(QDate(2025, 2, 3), 300, false),
                                                historyRow(QDate(2025, 3, 15), 200, true)};
    // Keeps the rows whose date is the start of a period. The one of 3 February falls inside the
    // period from 15 January to 14 February and is dropped.
    const QList<CustomBudgetHistoryEntity> grid = filterHistoriesForGrid(budget, rows);
    ASSERT_EQ(grid.size(), 2);
    EXPECT_EQ(grid[0].amount, 100);
    EXPECT_EQ(grid[1].amount, 200);

    // These calls get the unfiltered rows, so 15 February finds the 300 that the grid filter
    // removes. Filtering is a separate step that has to come first when the grid rule matters. A
    // row that starts exactly at the asked moment already applies, as 15 March shows.
    EXPECT_EQ(_resolveSettings(rows, budget, localAt(2025, 1, 1)).amount, 100);  // before every row: the first
    EXPECT_EQ(_resolveSettings(rows, budget, localAt(2025, 2, 15)).amount, 300);
    EXPECT_EQ(_resolveSettings(rows, budget, localAt(2025, 3, 15)).amount, 200);
    // With no rows at all the budget's own settings are wrapped in a row that is effective from
    // its start date.
    const CustomBudgetHistoryEntity own = _resolveSettings({}, budget, localAt(2025, 3, 15));
    EXPECT_EQ(own.amount, 100);
    EXPECT_EQ(own.categoryIds, QStringList{"food"});
    EXPECT_EQ(own.effectiveFrom, localAt(2025, 1, 15));

    // Fetch start: the oldest completed period kept, the current one's start, or the start day.
    EXPECT_EQ(sharedCustomBudgetFetchStart(budget, localAt(2025, 3, 20)), localAt(2025, 1, 15));
    EXPECT_EQ(sharedCustomBudgetFetchStart(budget, localAt(2025, 2, 1)), localAt(2025, 1, 15));
    EXPECT_EQ(sharedCustomBudgetFetchStart(budget, localAt(2025, 1, 2)), localAt(2025, 1, 15));
    // A daily budget that began in 2015 has more completed periods than are kept, so the start is
    // capped at kMaxCompletedPeriods days before the current one. The 13:00 in the start date has
    // no effect on the result, which is the start of a day.
    CustomBudgetEntity daily = budget;
    daily.periodType = CustomBudgetPeriodType::everyNDays;
    daily.recurIntervalDays = 1;
    daily.startDate = localAt(2015, 1, 1, 13);
    const QDateTime now = localAt(2025, 3, 20, 9);
    EXPECT_EQ(sharedCustomBudgetFetchStart(daily, now), QDate(2025, 3, 20).addDays(-CustomBudgetPeriodService::kMaxCompletedPeriods).startOfDay());
}

// The rule word for word: each period resolves its settings by walking the
// rows and scans every expense.
CustomBudgetRolloverChain::Chain literalSharedChain(const CustomBudgetEntity& budget, const QList<CustomBudgetPeriod>& periods,
                                                    const QList<SharedExpense>& expenses,
                                                    const QList<CustomBudgetHistoryEntity>& histories) {
    // The cost grows with periods times expenses, which is fine for a test. Having no shared sweep
    // state is the point: an error in the fast chain is not repeated here.
    CustomBudgetRolloverChain::Chain chain;
    qint64 carry = 0;
    for (const CustomBudgetPeriod& period : periods) {
        CustomBudgetHistoryEntity settings;
        if (histories.isEmpty()) {
            settings = {.amount = budget.amount, .categoryIds = budget.categoryIds, .rolloverEnabled = budget.rolloverEnabled};
        } else {
            // A period that starts before every row uses the first one. Otherwise the last row
            // dated at or before its start wins, and the early break relies on the rows being
            // sorted by date.
            settings = histories.first();
            for (const CustomBudgetHistoryEntity& row : histories) {
                if (row.effectiveFrom > period.start) break;
                settings = row;
            }
        }
        qint64 used = 0;
        for (const SharedExpense& expense : expenses) {
            if (expense.isExcludedFromBudget) continue;
            if (!settings.categoryIds.isEmpty() && !settings.categoryIds.contains(expense.sharedCategoryId)) continue;
            const QDateTime when = QDateTime::fromMSecsSinceEpoch(expense.date).toLocalTime();
            if (when < period.start || when > period.end) continue;
            used += roundHalfAwayFromZero(expense.amount);
        }
        // With 20 carried in, an amount of 100 and 130 used, the carry becomes -10. With rollover
        // off both values are 0, so the following period starts afresh.
        const qint64 in = settings.rolloverEnabled ? carry : 0;
        carry = settings.rolloverEnabled ? in + settings.amount - used : 0;
        chain.entries.append({period.start, period.end, settings.amount, used, in, carry, settings.categoryIds});
    }
    chain.finalCarry = carry;
    return chain;
}

// The fixed seed repeats the same rounds on every run, and the round number in the messages shows
// which one failed.
TEST(SharedCustomBudgetStatusTest, TheOneSweepMatchesTheLiteralRuleOnRandomSharedLedgers) {
    QRandomGenerator random(20250310);
    const QStringList categories{"food", "cafe", "transport", "gift"};
    const QDateTime now = localAt(2025, 5, 15, 13);
    FakeClock clock{now};
    for (int round = 0; round < 60; ++round) {
        CustomBudgetEntity budget = monthlyBudget(random.bounded(0, 200000), random.bounded(2));
        budget.periodType = round % 2 ? CustomBudgetPeriodType::monthly : CustomBudgetPeriodType::everyNDays;
        budget.recurIntervalDays = random.bounded(1, 12);
        // The start lies in the past at a random time of day, so period edges cannot depend on the
        // budget having been created at midnight.
        budget.startDate = now.addDays(-random.bounded(1, 500)).addSecs(random.bounded(0, 86400));
        if (random.bounded(3)) budget.categoryIds = {categories[random.bounded(4)]};

        QList<CustomBudgetHistoryEntity> histories;
        // Up to five rows, some possibly older than the budget or off its grid, and two may share
        // a day. A row that draws no category has an empty list and so counts all of them.
        for (int i = random.bounded(0, 6); i > 0; --i) {
            CustomBudgetHistoryEntity row = historyRow(now.addDays(-random.bounded(0, 520)).date(), random.bounded(0, 200000),
                                                       random.bounded(4) != 0);
            for (const QString& category : categories)
                if (random.bounded(3) == 0) row.categoryIds << category;
            histories.append(row);
        }
        // The settings lookup needs rows in date order. A stable sort keeps rows of the same day
        // in the order they were added, so the later one wins.
        std::stable_sort(histories.begin(), histories.end(),
                         [](const auto& a, const auto& b) { return a.effectiveFrom < b.effectiveFrom; });

        QList<SharedExpense> expenses;
        // Dates run from about 527 days back to three days ahead and are left unsorted. Half
        // amounts exercise the rounding, and about one expense in eight is negative, like a
        // refund.
        for (int i = random.bounded(0, 400); i > 0; --i)
            expenses.append(spent(now.addSecs(-qint64(random.bounded(0, 530 * 86400)) + 3 * 86400),
                                  random.bounded(0, 50000) + (random.bounded(2) ? 0.5 : 0.0) - (random.bounded(8) ? 0 : 60000),
                                  categories[random.bounded(4)], random.bounded(10) == 0));

        const QList<CustomBudgetPeriod> periods = CustomBudgetPeriodService::completedPeriodsBefore(now, budget);
        const QList<CustomBudgetHistoryEntity> grid = filterHistoriesForGrid(budget, histories);
        const auto swept = sharedCustomBudgetRolloverChain(budget, periods, expenses, grid);
        const auto literal = literalSharedChain(budget, periods, expenses, grid);
        ASSERT_EQ(swept.entries, literal.entries) << "round " << round;
        ASSERT_EQ(swept.finalCarry, literal.finalCarry) << "round " << round;

        // The status gets the unfiltered rows, while the expected figures below come from the
        // grid, so this also checks that the filter is applied inside.
        const std::optional<CustomBudgetStatusEntity> status = computeSharedCustomBudgetStatus(now, budget, expenses, histories);
        const std::optional<CustomBudgetPeriod> current = CustomBudgetPeriodService::periodContaining(now, budget);
        ASSERT_EQ(status.has_value(), current.has_value()) << "round " << round;
        if (!status) continue;
        const CustomBudgetHistoryEntity settings = _resolveSettings(grid, budget, current->start);
        EXPECT_EQ(status->usedAmount, _usageIn(expenses, *current, settings.categoryIds, now)) << "round " << round;
        // The carry reaches the current period only if that period's own settings have rollover
        // on, whatever the completed ones left.
        EXPECT_EQ(status->carryOver, settings.rolloverEnabled ? literal.finalCarry : 0) << "round " << round;
    }
}

}  // namespace
}  // namespace quillet
