/*
 * Checks the daily budget of a shared group: how much was spent today and in the running cycle,
 * and what may still be spent per day. The first three tests call the service directly with a
 * fixed time zone and hand-made expenses. The later ones read the same figures through a provider
 * container, where a budget read comes first and an expense pull follows only if a budget exists.
 * They also show two ways to refresh: a bumped data version recomputes from the local mirror,
 * while a dashboard refresh goes to the backend.
 */
#include "features/shared_ledger/domain/shared_daily_budget_service.h"

#include "core/shell/shell_providers.h"
#include "fault_injector.h"
#include "features/shared_ledger/domain/shared_budget_repository_provider.h"
#include "features/shared_ledger/domain/shared_daily_budget_providers.h"
#include "features/shared_ledger/domain/shared_dashboard_refresh.h"
#include "features/shared_ledger/domain/shared_expense_repository_provider.h"
#include "platform/state/provider_container.h"
#include "support/scoped_time_zone.h"

#include "shared_budget_test_env.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The conversion uses the time zone in force at the moment of the call, so a test that depends on
// the zone must create its ScopedTimeZone first.
qint64 msAt(const QDate& date, const QTime& time = QTime(12, 0)) { return QDateTime(date, time).toMSecsSinceEpoch(); }

SharedExpense dailyExpense(double amount, qint64 date, const QString& category = QStringLiteral("food"),
                           bool excluded = false) {
    SharedExpense expense;
    expense.groupId = QStringLiteral("g");
    expense.sharedCategoryId = category;
    expense.amount = amount;
    expense.date = date;
    expense.isExcludedFromBudget = excluded;
    return expense;
}

// Only the total and the start day are set. The remaining fields keep the defaults of an empty
// budget, and tests change them one at a time.
SharedBudget monthlyBudget(qint64 total, int startDay = 1) {
    SharedBudget budget = SharedBudget::empty(QStringLiteral("g"));
    budget.monthlyBudget = total;
    budget.startDay = startDay;
    return budget;
}

// Both sums round first and add afterwards, so the two amounts of 10.5 count as 11 + 11 = 22 and
// not as 21. An expense later today is already included, although now is 09:00.
TEST(SharedDailyBudgetServiceTest, SumsTheRoundedAmountsOfTheCycleUpToTheEndOfToday) {
    test::ScopedTimeZone zone("Asia/Seoul");
    const QDate today(2025, 4, 10);
    const QDateTime now(today, QTime(9, 0));
    const QList<SharedExpense> expenses{
        dailyExpense(10.5, msAt(today, QTime(8, 0))),
        dailyExpense(10.5, msAt(today, QTime(8, 30))),
        dailyExpense(1000, msAt(today, QTime(22, 0))),          // later today: both sums
        dailyExpense(5000, msAt(today.addDays(1))),             // tomorrow: neither
        dailyExpense(300, msAt(today.addDays(-1))),             // yesterday: the cycle only
        dailyExpense(70000, msAt(today), QStringLiteral("food"), true),  // excluded: never
        dailyExpense(900, msAt(QDate(2025, 3, 31))),            // the previous cycle
        dailyExpense(40, msAt(today), QStringLiteral("cafe")),
    };
    const std::optional<DailyBudgetEntity> day = SharedDailyBudgetService::compute(monthlyBudget(300000), expenses, now);
    ASSERT_TRUE(day);
    EXPECT_EQ(day->spentToday, 11 + 11 + 1000 + 40);
    EXPECT_EQ(day->monthlySpent, 11 + 11 + 1000 + 40 + 300);
    EXPECT_EQ(day->date, QDateTime(today, QTime(0, 0)));  // the formula runs at today's midnight
    EXPECT_EQ(day->cycleLength, 30);
    // April has 30 days and today counts as one of those left: 30 - 10 + 1 = 21.
    EXPECT_EQ(day->remainingDays, 21);
    EXPECT_EQ(day->monthlyBudget, 300000);
    EXPECT_EQ(day->totalFixedExpense, 0);
    EXPECT_FALSE(day->isDailyMode);
    // What is left before today (300,000 − 300) over the 21 days left.
    EXPECT_EQ(day->dailyLimit, 14271);

    // The included set: absent and empty count every category, one set only its own.
    const struct {
        std::optional<QSet<QString>> included;
        qint64 today;
    } sets[] = {{std::nullopt, 1062}, {QSet<QString>{}, 1062}, {QSet<QString>{"cafe"}, 40}, {QSet<QString>{"food"}, 1022}};
    // Narrowing the set leaves 40 for cafe and 11 + 11 + 1000 = 1022 for food, which together make
    // the 1062 of the open sets. The excluded expense is refused even when its category is in the
    // set.
    for (const auto& c : sets) {
        SharedBudget budget = monthlyBudget(300000);
        budget.includedCategoryIds = c.included;
        EXPECT_EQ(SharedDailyBudgetService::compute(budget, expenses, now)->spentToday, c.today);
        for (const SharedExpense& expense : expenses)
            if (expense.isExcludedFromBudget) EXPECT_FALSE(isSharedBudgetIncludedFor(expense, c.included));
    }

    // A total of 0 means that no budget is set, so the result is empty instead of a limit of 0.
    EXPECT_FALSE(SharedDailyBudgetService::compute(monthlyBudget(0), expenses, now));
}

// The start day is fitted to the length of the month, so a cycle can begin on different dates from
// month to month. Daily mode works from the seed amount instead of the monthly total.
TEST(SharedDailyBudgetServiceTest, CyclesFollowTheStartDayAndTheDailyModesTheSeed) {
    test::ScopedTimeZone zone("Asia/Seoul");
    // Start day 31 in a 30-day month begins on the 30th.
    const BudgetCycle april = SharedDailyBudgetService::cycleFor(monthlyBudget(1, 31), QDateTime(QDate(2025, 4, 30), QTime(9, 0)));
    EXPECT_EQ(april.start, QDateTime(QDate(2025, 4, 30), QTime(0, 0)));
    // The next cycle begins on 31 May, since May has that day, so this one ends on the 30th.
    EXPECT_EQ(april.end.date(), QDate(2025, 5, 30));
    // One day earlier the April cycle has not begun, and the date belongs to the one that started
    // on 31 March.
    const BudgetCycle before = SharedDailyBudgetService::cycleFor(monthlyBudget(1, 31), QDateTime(QDate(2025, 4, 29), QTime(9, 0)));
    EXPECT_EQ(before.start, QDateTime(QDate(2025, 3, 31), QTime(0, 0)));
    SharedBudget lastDay = monthlyBudget(1, 5);
    // The flag takes precedence over the start day: with day 5 the cycle around 10 April would
    // have begun on 5 April, not on 31 March.
    lastDay.useLastDayOfMonth = true;
    EXPECT_EQ(SharedDailyBudgetService::cycleFor(lastDay, QDateTime(QDate(2025, 4, 10), QTime(9, 0))).start.date(), QDate(2025, 3, 31));

    SharedBudget daily = monthlyBudget(300000);
    daily.dailySeedAmount = 10000;
    daily.rolloverEnabled = true;
    const QDate today(2025, 4, 10);
    const auto day = SharedDailyBudgetService::compute(daily, {dailyExpense(25000, msAt(today.addDays(-1)))},
                                                       QDateTime(today, QTime(9, 0)));
    ASSERT_TRUE(day);
    EXPECT_TRUE(day->isDailyMode);
    EXPECT_TRUE(day->isCumulativeMode);
    EXPECT_EQ(day->dailySeedAmount, 10000);
    // With rollover the seed adds up over the ten days from 1 to 10 April, today included, and
    // earlier spending is taken off: 100,000 - 25,000 = 75,000.
    EXPECT_EQ(day->dailyLimit, 10000 * 10 - 25000);
}

// A 25-hour day: the autumn change of New York. Midnight plus 24 hours would
// end the day at 23:00 and drop what was spent in its last hour.
TEST(SharedDailyBudgetServiceTest, TodayEndsAtTheLastMillisecondOfItsDateOnALongDay) {
    test::ScopedTimeZone zone("America/New_York");
    const QDate today(2025, 11, 2);
    // Makes sure the zone is in force and the day really has 25 hours. Without that the checks
    // below would pass on an ordinary day and prove nothing.
    ASSERT_EQ(QDateTime(today, QTime(0, 0)).secsTo(QDateTime(today.addDays(1), QTime(0, 0))), 25 * 3600);
    const QList<SharedExpense> expenses{dailyExpense(700, msAt(today, QTime(23, 30))),
                                        dailyExpense(50, msAt(today.addDays(1), QTime(0, 10)))};
    const auto day = SharedDailyBudgetService::compute(monthlyBudget(300000), expenses, QDateTime(today, QTime(9, 0)));
    ASSERT_TRUE(day);
    EXPECT_EQ(day->spentToday, 700);
    // The 50 spent after midnight is in the same monthly cycle but after today, so the cycle's sum
    // leaves it out as well.
    EXPECT_EQ(day->monthlySpent, 700);
}

// The two providers over the real repositories and the development backend.
class SharedDailyBudgetProvidersTest : public test::SharedBudgetTestBase {
protected:
    void SetUp() override {
        SharedBudgetTestBase::SetUp();
        // The expense repository is handed over with a deleter that does nothing: the test base
        // keeps owning it, and the container must not delete it or outlive it.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedBudgetRepositoryProvider.overrideWithValue(std::shared_ptr<SharedBudgetRepository>(budgets)),
            sharedExpenseRepositoryProvider.overrideWithValue(std::shared_ptr<SharedExpenseRepository>(repository.get(), [](auto*) {})),
        });
    }
    // Drops the container while the listener's context still exists. Left to the order of the
    // members, context would be destroyed first.
    void TearDown() override { container.reset(); }

    using Value = AsyncValue<std::optional<SharedDailyBudgetState>>;
    // Listens (which keeps the value alive) and waits until it settles.
    const Value& settled() {
        // Subscribes once per test. The tests call this repeatedly from polling loops, and a new
        // listener per call would pile up.
        if (!subscribed) {
            container->listen(sharedDailyBudgetProvider(group), &context, [](const Value&) {});
            subscribed = true;
        }
        test::processEventsUntil([&] { return !container->read(sharedDailyBudgetProvider(group)).isLoading; });
        // The value is copied into a member so that the returned reference stays valid after the
        // read. The next call, also one made through ready(), overwrites what that reference
        // shows.
        current = container->read(sharedDailyBudgetProvider(group));
        return current;
    }
    // Gives the computed budget, or nothing when the provider holds an error, no state at all or a
    // state other than ready. That lets a polling loop call it before the result has arrived.
    std::optional<DailyBudgetEntity> ready() {
        const Value& value = settled();
        if (!value.hasValue() || !*value) return std::nullopt;
        const auto* state = std::get_if<SharedDailyBudgetReady>(&**value);
        return state ? std::optional(state->dailyBudget) : std::nullopt;
    }

    std::unique_ptr<ProviderContainer> container;
    QObject context;
    bool subscribed = false;
    Value current;
};

// The budget is looked up first. Without one there is nothing to compute, so the expense request
// is saved, and the state says so explicitly instead of being an error.
TEST_F(SharedDailyBudgetProvidersTest, AGroupWithoutABudgetPullsNoExpenses) {
    const Value& value = settled();
    ASSERT_TRUE(value.hasValue()) << (value.hasError() ? describeException(value.error).toStdString() : "");
    ASSERT_TRUE(*value);
    EXPECT_TRUE(std::holds_alternative<SharedDailyBudgetNoBudget>(**value));
    EXPECT_EQ(requestsTo(kBudgets), 1);
    EXPECT_EQ(requestsTo(kExpenses), 0);
}

TEST_F(SharedDailyBudgetProvidersTest, TicksPullTheBackendAndDataChangesRecomputeFromTheMirror) {
    putRemoteBudget(Json{{"monthly_budget", 300000}});
    putRemote(remoteRow(QStringLiteral("e1"), msAt(QDate(2025, 4, 10), QTime(8, 0)), QStringLiteral("Mart"), 1200));
    const auto first = ready();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->spentToday, 1200);
    EXPECT_EQ(requestsTo(kBudgets), 1);
    EXPECT_EQ(requestsTo(kExpenses), 1);

    // Another device adds an expense, this desktop one more in the mirror: a
    // data change recomputes from the mirror alone, without a request.
    putRemote(remoteRow(QStringLiteral("e2"), msAt(QDate(2025, 4, 10), QTime(8, 30)), QStringLiteral("Cafe"), 800));
    db().insert(QStringLiteral("shared_expenses"),
                Row{{"group_id", group}, {"cloud_id", "local-1"}, {"shared_category_id", "c-food"},
                    {"created_by_user_id", mine->userId()}, {"store", "Deli"}, {"amount", 500},
                    {"date", msAt(QDate(2025, 4, 10), QTime(7, 0))}});
    // Cleared so that the counts below cover only what the data change causes, not the first load.
    backend().requestLog().clear();
    container->updateState(expenseDataVersionProvider, [](int v) { return v + 1; });
    // Waits for the expected number, because the old 1200 may still be read until the recompute
    // has run. 1700 is 1200 + 500; the 800 from the other device is not in the mirror yet.
    ASSERT_TRUE(test::processEventsUntil([&] { return ready() && ready()->spentToday == 1700; }));
    EXPECT_EQ(requests(), 0);

    // A tick (the dashboard entered): one budget read and one window pull,
    // which brings the other device's row and hides the clean mirror row the
    // backend never had.
    requestSharedDashboardRemoteRefresh(*container);
    // Waits for any change and checks the number afterwards, so a wrong sum fails with its value
    // instead of a timeout. 1200 + 800 = 2000, with the local 500 gone.
    ASSERT_TRUE(test::processEventsUntil([&] { return ready() && ready()->spentToday != 1700; }));
    EXPECT_EQ(ready()->spentToday, 2000);
    EXPECT_EQ(requestsTo(kBudgets), 1);
    EXPECT_EQ(requestsTo(kExpenses), 1);
}

// A failed pull is reported even though the mirror could supply 1200, so the reader is not shown
// figures that may be out of date as if they were current.
TEST_F(SharedDailyBudgetProvidersTest, AFailingPullLeavesTheErrorUntilTheNextTick) {
    putRemoteBudget(Json{{"monthly_budget", 300000}});
    putRemote(remoteRow(QStringLiteral("e1"), msAt(QDate(2025, 4, 10), QTime(8, 0)), QStringLiteral("Mart"), 1200));
    ASSERT_TRUE(await(repository->getExpenses(group, QDate(2025, 4, 1), QDate(2025, 4, 30))).isSuccess());  // the mirror holds it
    // Set before settled() is called, because the first listen starts the pull that has to fail.
    // The returned id is needed to remove the fault again.
    const int fault = backend().faults().inject({devbackend::FaultKind::serverError, "GET", QStringLiteral("/rest/v1/sync_shared_expenses"), 503});
    const Value& failed = settled();
    ASSERT_TRUE(failed.hasError());
    EXPECT_EQ(describeException(failed.error), QStringLiteral("shared expenses snapshot failed: ") + group);
    EXPECT_FALSE(failed.hasValue());

    backend().faults().remove(fault);
    // With the fault gone, this request starts the new pull that replaces the error with a value.
    requestSharedDashboardRemoteRefresh(*container);
    ASSERT_TRUE(test::processEventsUntil([&] { return ready().has_value(); }));
    EXPECT_EQ(ready()->spentToday, 1200);
}

}  // namespace
}  // namespace quillet
