/*
 * Checks custom budgets from saving to spending: edits and deletes, the status of the running
 * period, the carry-over from completed periods and the breakdown of a period. The database tests
 * set the clock, create a budget through the service, add expenses and compare what the service
 * computes with sums worked out by hand. The clock has to be set first, because it decides which
 * period is running and which expenses count yet. The last test uses no database: it gives random
 * ledgers to the rollover chain and to a plain version of the same rule, and both must agree.
 */
#include "features/budget/domain/custom_budget_service.h"

#include "core/rounding.h"
#include "features/budget/data/custom_budget_history_data_source.h"
#include "features/budget/domain/custom_budget_period_service.h"
#include "features/budget/domain/custom_budget_rollover_chain.h"
#include "features/budget/domain/custom_budget_spending_timeline.h"
#include "features/expense/data/expense_repository_impl.h"

#include "budget_test_env.h"

#include <QRandomGenerator>

#include <cmath>

namespace quillet {
namespace {

using test::at;
using test::lastMoment;

// The id is fixed, so a second call describes the same stored budget: tests use it to get the id
// again, or with another amount to build an edit.
CustomBudgetEntity monthlyFromMarch(qint64 amount = 100000, bool rollover = true) {
    CustomBudgetEntity budget;
    budget.id = QStringLiteral("9d7e2a40-3b9c-4c1e-8f5a-6a2b1c0d9e11");
    budget.name = QStringLiteral("Living");
    budget.amount = amount;
    budget.categoryIds = {QStringLiteral("food")};
    budget.periodType = CustomBudgetPeriodType::monthly;
    budget.startDate = at(2025, 3, 1, 0);
    budget.rolloverEnabled = rollover;
    return budget;
}

class CustomBudgetServiceTest : public test::BudgetDatabaseTest {
protected:
    QList<CustomBudgetHistoryEntity> historyOf(const QString& id) { return CustomBudgetHistoryDataSource().getHistoryForBudget(id); }
    // Without now the service goes by the clock the test has set. Problems are reported with
    // EXPECT, since ASSERT cannot be used in a function that returns a value; the blank status
    // returned then avoids reading an empty optional.
    CustomBudgetStatusEntity statusOf(const QString& id, std::optional<QDateTime> now = std::nullopt) {
        const Result<std::optional<CustomBudgetStatusEntity>> status = service.getStatus(id, now);
        EXPECT_TRUE(status.isSuccess()) << status.message().toStdString();
        EXPECT_TRUE(status.isSuccess() && status.value().has_value());
        return status.isSuccess() && status.value() ? *status.value() : CustomBudgetStatusEntity{};
    }

    CustomBudgetService service{std::make_shared<ExpenseRepositoryImpl>()};
};

// March leaves 100000 - 80000 = 20000, which April takes in; April then ends at 20000 + 100000 -
// 130000 = -10000. May therefore has 90000 to spend instead of 100000, and 60000 remain after
// 30000 of spending.
TEST_F(CustomBudgetServiceTest, OverspendingCarriesIntoTheNextPeriods) {
    clock.setNow(at(2025, 3, 1, 8));
    ASSERT_TRUE(service.createBudget(monthlyFromMarch()).isSuccess());
    addExpense(80000, at(2025, 3, 10));
    addExpense(130000, at(2025, 4, 30, 23));
    addExpense(30000, at(2025, 5, 2));
    addExpense(99999, at(2025, 5, 2), QStringLiteral("cafe"));
    addExpense(99999, at(2025, 5, 3), QStringLiteral("food"), /*excluded=*/true);
    addExpense(5000, at(2025, 5, 20));  // later in the period: not yet on 15 May

    clock.setNow(at(2025, 5, 15));
    const CustomBudgetStatusEntity status = statusOf(monthlyFromMarch().id);
    EXPECT_EQ(status.periodStart, at(2025, 5, 1, 0));
    EXPECT_EQ(status.periodEnd, lastMoment({2025, 5, 31}));
    EXPECT_EQ(status.carryOver, -10000);
    EXPECT_EQ(status.effectiveAmount(), 90000);
    EXPECT_EQ(status.usedAmount, 30000);
    EXPECT_EQ(status.remaining(), 60000);
    EXPECT_NEAR(status.usageRate(), 1.0 / 3.0, 1e-12);

    const Result<QList<CustomBudgetRolloverEntry>> chain = service.getRolloverHistory(monthlyFromMarch().id);
    ASSERT_TRUE(chain.isSuccess());
    // The chain holds completed periods, here March and April. The running period of May is no
    // entry; its carry-over is what April carried out.
    ASSERT_EQ(chain.value().size(), 2);
    EXPECT_EQ(chain.value()[0].spent, 80000);
    EXPECT_EQ(chain.value()[0].carriedIn, 0);
    EXPECT_EQ(chain.value()[0].carriedOut, 20000);
    EXPECT_EQ(chain.value()[1].carriedIn, 20000);
    EXPECT_EQ(chain.value()[1].carriedOut, -10000);

    // An expense later on the status day counts; one on the next day only from then on.
    addExpense(1000, at(2025, 5, 15, 23, 30));
    // Midnight belongs to the new day. On 15 May the sum is 30000 + 1000 = 31000, though the
    // status is asked for at 9:00 and the 1000 is dated 23:30. On 16 May it is 33000, and the 5000
    // of 20 May stays out both times.
    addExpense(2000, at(2025, 5, 16, 0, 0));
    EXPECT_EQ(statusOf(monthlyFromMarch().id, at(2025, 5, 15, 9)).usedAmount, 31000);
    EXPECT_EQ(statusOf(monthlyFromMarch().id, at(2025, 5, 16, 9)).usedAmount, 33000);
}

// With rollover on throughout, April would take in 20000 and hand on -10000. A period with
// rollover off takes in nothing and hands on nothing, so March's surplus and April's overspending
// are both dropped and May starts from 0.
TEST_F(CustomBudgetServiceTest, RolloverOffInAPeriodResetsTheCarry) {
    clock.setNow(at(2025, 3, 1, 8));
    ASSERT_TRUE(service.createBudget(monthlyFromMarch()).isSuccess());
    addExpense(80000, at(2025, 3, 10));
    addExpense(130000, at(2025, 4, 10));
    // Rollover switched off for April and on again from May.
    CustomBudgetHistoryDataSource history;
    history.save({.customBudgetId = monthlyFromMarch().id, .amount = 100000, .categoryIds = {"food"}, .rolloverEnabled = false,
                  .effectiveFrom = at(2025, 4, 1, 0)});
    history.save({.customBudgetId = monthlyFromMarch().id, .amount = 100000, .categoryIds = {"food"}, .rolloverEnabled = true,
                  .effectiveFrom = at(2025, 5, 1, 0)});
    clock.setNow(at(2025, 5, 15));
    const QList<CustomBudgetRolloverEntry> chain = service.getRolloverHistory(monthlyFromMarch().id).value();
    ASSERT_EQ(chain.size(), 2);
    EXPECT_EQ(chain[1].carriedIn, 0);
    EXPECT_EQ(chain[1].carriedOut, 0);
    EXPECT_EQ(statusOf(monthlyFromMarch().id).carryOver, 0);
}

// The rate is measured against amount plus carryOver. When that is zero or below, the rate is 0 if
// nothing was used and infinity otherwise. For 100 with a carry of -150 there is -50 to spend, so
// using 10 must give infinity and not -0.2.
TEST(CustomBudgetStatusTest, UsageRateWhenNothingIsLeftToSpend) {
    struct Case {
        qint64 amount, carryOver, used;
        double want;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {100, 0, 50, 0.5}, {0, 0, 0, 0.0}, {0, 0, 1, infinity}, {100, -150, 0, 0.0}, {100, -150, 10, infinity}, {100, -100, 5, infinity},
    };
    for (const Case& c : cases) {
        CustomBudgetStatusEntity status;
        status.amount = c.amount;
        status.carryOver = c.carryOver;
        status.usedAmount = c.used;
        EXPECT_EQ(status.usageRate(), c.want) << c.amount << " " << c.carryOver << " " << c.used;
    }
}

// On 15 May the running period began on 1 May and the next one begins on 1 June, so these are the
// dates from which the new settings hold. The row from March stays as it was, so completed periods
// keep their amount.
TEST_F(CustomBudgetServiceTest, AnEditAppliesFromTheChosenPeriod) {
    struct Case {
        CustomBudgetApplyMode mode;
        QDateTime wantEffective;
    };
    const Case cases[] = {{CustomBudgetApplyMode::currentPeriod, at(2025, 5, 1, 0)},
                          {CustomBudgetApplyMode::nextPeriod, at(2025, 6, 1, 0)}};
    for (const Case& c : cases) {
        // Both cases use the same budget id, so rows left by the first would be counted in the
        // second.
        db->execute(QStringLiteral("DELETE FROM custom_budgets"));
        db->execute(QStringLiteral("DELETE FROM custom_budget_history"));
        clock.setNow(at(2025, 3, 1, 8));
        ASSERT_TRUE(service.createBudget(monthlyFromMarch()).isSuccess());
        clock.setNow(at(2025, 5, 15));
        CustomBudgetEntity raised = monthlyFromMarch(120000);
        ASSERT_TRUE(service.updateBudget(raised, c.mode).isSuccess());
        const QList<CustomBudgetHistoryEntity> rows = historyOf(raised.id);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0].effectiveFrom, at(2025, 3, 1, 0));
        EXPECT_EQ(rows[0].amount, 100000);
        EXPECT_EQ(rows[1].effectiveFrom, c.wantEffective);
        EXPECT_EQ(rows[1].amount, 120000);
        EXPECT_EQ(statusOf(raised.id).amount, c.mode == CustomBudgetApplyMode::currentPeriod ? 120000 : 100000);
    }

    // A name or the order of the categories alone writes no history.
    CustomBudgetEntity renamed = monthlyFromMarch(120000);
    renamed.name = QStringLiteral("Home");
    // Naming food twice covers the same category as naming it once, and the amount equals the
    // 120000 stored by the last case, so no setting has changed.
    renamed.categoryIds = {QStringLiteral("food"), QStringLiteral("food")};
    ASSERT_TRUE(service.updateBudget(renamed, CustomBudgetApplyMode::currentPeriod).isSuccess());
    EXPECT_EQ(historyOf(renamed.id).size(), 2);

    // A new start date replaces the whole history with one row.
    CustomBudgetEntity moved = renamed;
    // Another start date moves the period boundaries, so rows tied to the old ones lose their
    // meaning. The new row dates from the start date itself, although the mode is nextPeriod, and
    // on 15 May the running period is the one from 10 May.
    moved.startDate = at(2025, 3, 10, 0);
    ASSERT_TRUE(service.updateBudget(moved, CustomBudgetApplyMode::nextPeriod).isSuccess());
    const QList<CustomBudgetHistoryEntity> rows = historyOf(moved.id);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].effectiveFrom, at(2025, 3, 10, 0));
    EXPECT_EQ(statusOf(moved.id).periodStart, at(2025, 5, 10, 0));

    // A budget that is gone stays gone: no row, no history, a Failure.
    ASSERT_TRUE(service.deleteBudget(moved.id).isSuccess());
    // The id is that of the deleted budget. The message joins the failed operation with its
    // reason, that the budget was not found, and the unchanged history count shows that the update
    // wrote nothing there.
    const VoidResult update = service.updateBudget(monthlyFromMarch(1), CustomBudgetApplyMode::currentPeriod);
    EXPECT_EQ(update.message(), QStringLiteral("커스텀 예산 수정 실패: 커스텀 예산을 찾을 수 없습니다"));
    EXPECT_EQ(historyOf(moved.id).size(), 1);  // deleting leaves the history as it was
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM custom_budgets WHERE deleted_at IS NULL")).toInt(), 0);
}

// One budget starts after 15 May and one ended on 31 March, so just one of the three has a period
// that holds the clock's moment. The status of a budget outside its period, or of an unknown id,
// is empty.
TEST_F(CustomBudgetServiceTest, StatusesOnlyForBudgetsInTheirPeriod) {
    clock.setNow(at(2025, 5, 15));
    CustomBudgetEntity ahead = monthlyFromMarch();
    ahead.id = QStringLiteral("ahead");
    ahead.startDate = at(2025, 6, 1, 0);
    CustomBudgetEntity over = monthlyFromMarch();
    over.id = QStringLiteral("over");
    over.periodType = CustomBudgetPeriodType::oneOff;
    over.endDate = at(2025, 3, 31, 0);
    CustomBudgetEntity everything = monthlyFromMarch(50000, false);
    everything.id = QStringLiteral("everything");
    // An empty category list means every category, not none, so the 1000 for cafe and the 2000 for
    // food make 3000.
    everything.categoryIds.clear();
    for (const CustomBudgetEntity& budget : {ahead, over, everything}) ASSERT_TRUE(service.createBudget(budget).isSuccess());
    // A synchronised row this edition cannot read is passed over, not fatal.
    db->execute(QStringLiteral("INSERT INTO custom_budgets (id, name, start_date) VALUES ('broken', 'x', 'not a date')"));
    addExpense(1000, at(2025, 5, 2), QStringLiteral("cafe"));
    addExpense(2000, at(2025, 5, 3), QStringLiteral("food"));

    const Result<QList<CustomBudgetStatusEntity>> statuses = service.getActiveStatuses();
    ASSERT_TRUE(statuses.isSuccess()) << statuses.message().toStdString();
    ASSERT_EQ(statuses.value().size(), 1);
    EXPECT_EQ(statuses.value()[0].budget.id, "everything");
    EXPECT_EQ(statuses.value()[0].usedAmount, 3000);
    EXPECT_FALSE(service.getStatus("ahead").value());
    EXPECT_FALSE(service.getStatus("unknown").value());
    EXPECT_TRUE(service.getRolloverHistory("over").value().isEmpty());
}

// The breakdown goes by the categories passed in. Transport, the excluded expense and the one
// dated after the clock's day drop out. That leaves 5000 for cafe and 1001 for food, as 1000.5 is
// rounded up, so the shares are fractions of 6001.
TEST_F(CustomBudgetServiceTest, PeriodSpendingByCategoryAndDay) {
    clock.setNow(at(2025, 5, 15));
    addExpense(1000.5, at(2025, 5, 2, 9));
    addExpense(2000, at(2025, 5, 2, 20), QStringLiteral("cafe"));
    addExpense(3000, at(2025, 5, 4), QStringLiteral("cafe"));
    addExpense(9000, at(2025, 5, 4), QStringLiteral("transport"));
    addExpense(500, at(2025, 5, 4), QStringLiteral("cafe"), /*excluded=*/true);
    addExpense(700, at(2025, 5, 16), QStringLiteral("cafe"));  // after today
    const CustomBudgetPeriodSpending spending =
        service.getPeriodSpending({"food", "cafe"}, at(2025, 5, 1, 0), lastMoment({2025, 5, 31})).value();
    ASSERT_EQ(spending.categorySpends.size(), 2);
    EXPECT_EQ(spending.categorySpends[0], (CustomBudgetCategorySpend{"cafe", 5000, 5000.0 / 6001.0}));
    EXPECT_EQ(spending.categorySpends[1], (CustomBudgetCategorySpend{"food", 1001, 1001.0 / 6001.0}));
    // Days without spending get no entry, so 3 May is missing. 2 May joins both categories: 1001 +
    // 2000 = 3001.
    EXPECT_EQ(spending.dailySpends,
              (QList<CustomBudgetDailySpend>{{at(2025, 5, 2, 0), 3001}, {at(2025, 5, 4, 0), 3000}}));
    const CustomBudgetPeriodSpending none =
        service.getPeriodSpending({"gift"}, at(2025, 5, 1, 0), lastMoment({2025, 5, 31})).value();
    EXPECT_TRUE(none.categorySpends.isEmpty());
    EXPECT_TRUE(none.dailySpends.isEmpty());
}

// What the expense store hands the timeline: the counted expenses, rounded.
QList<BudgetSpendingEntry> spendingOf(const QList<Expense>& expenses) {
    QList<BudgetSpendingEntry> entries;
    for (const Expense& expense : expenses) {
        // Rounding happens per expense, as in literalChain. Rounding a sum could differ: 0.5 + 0.5
        // is 1, but two rounded halves make 2.
        if (!expense.isExcludedFromBudget) entries.append({expense.date, roundHalfAwayFromZero(expense.amount), expense.categoryId});
    }
    return entries;
}

// The rollover rule word for word: each period scans every expense.
CustomBudgetRolloverChain::Chain literalChain(const QList<CustomBudgetPeriod>& periods, const QList<CustomBudgetHistoryEntity>& history,
                                              const CustomBudgetEntity& budget, const QList<Expense>& expenses) {
    CustomBudgetRolloverChain::Chain chain;
    qint64 carry = 0;
    for (const CustomBudgetPeriod& period : periods) {
        CustomBudgetHistoryEntity settings;
        if (history.isEmpty()) {
            settings = {.amount = budget.amount, .categoryIds = budget.categoryIds, .rolloverEnabled = budget.rolloverEnabled};
        } else {
            // The first row also serves periods that start before it takes effect. The break
            // relies on rows sorted by date: the last one dated at or before the period start
            // wins. With rows of 1 April and 20 May, the period from 1 May still uses the April
            // row.
            settings = history.first();
            for (const CustomBudgetHistoryEntity& row : history) {
                if (row.effectiveFrom > period.start) break;
                settings = row;
            }
        }
        qint64 spent = 0;
        for (const Expense& expense : expenses) {
            const QDateTime when = QDateTime::fromMSecsSinceEpoch(expense.date);
            if (!period.contains(when) || expense.isExcludedFromBudget) continue;
            if (!settings.categoryIds.isEmpty() && !settings.categoryIds.contains(expense.categoryId)) continue;
            spent += roundHalfAwayFromZero(expense.amount);
        }
        // Rollover off cuts the chain on both sides: nothing comes in and nothing goes out. With
        // it on, a negative carry is passed on as it is, so overspending shrinks the next period.
        const qint64 in = settings.rolloverEnabled ? carry : 0;
        carry = settings.rolloverEnabled ? in + settings.amount - spent : 0;
        chain.entries.append({period.start, period.end, settings.amount, spent, in, carry, settings.categoryIds});
    }
    chain.finalCarry = carry;
    return chain;
}

TEST(CustomBudgetRolloverChainTest, TheOneSweepMatchesTheLiteralRuleOnRandomLedgers) {
    // The fixed seed draws the same ledgers on each run, so a failing round can be reproduced.
    QRandomGenerator random(20250515);
    const QStringList categories{"food", "cafe", "transport", "gift"};
    const QDateTime now = at(2025, 5, 15);
    for (int round = 0; round < 60; ++round) {
        CustomBudgetEntity budget;
        budget.id = QStringLiteral("b");
        budget.periodType = round % 2 ? CustomBudgetPeriodType::monthly : CustomBudgetPeriodType::everyNDays;
        budget.recurIntervalDays = random.bounded(0, 12);
        budget.startDate = now.addDays(-random.bounded(1, 500)).addSecs(random.bounded(0, 86400));
        budget.amount = random.bounded(0, 200000);
        budget.rolloverEnabled = random.bounded(2);
        if (random.bounded(3)) budget.categoryIds = {categories[random.bounded(4)]};

        QList<CustomBudgetHistoryEntity> history;
        for (int i = random.bounded(0, 6); i > 0; --i) {
            CustomBudgetHistoryEntity row;
            row.amount = random.bounded(0, 200000);
            row.rolloverEnabled = random.bounded(4) != 0;
            for (const QString& category : categories)
                if (random.bounded(3) == 0) row.categoryIds << category;
            // Rows reach back up to 519 days but the budget start at most 499, so a row can date
            // from before the first period or from the middle of one, and two rows can share a
            // date.
            row.effectiveFrom = now.addDays(-random.bounded(0, 520)).date().startOfDay();
            history.append(row);
        }
        // literalChain needs the rows in order of date. A stable sort keeps rows of the same date
        // as they were drawn, so it is settled which of them wins: the last.
        std::stable_sort(history.begin(), history.end(),
                         [](const auto& a, const auto& b) { return a.effectiveFrom < b.effectiveFrom; });

        QList<Expense> expenses;
        for (int i = random.bounded(0, 400); i > 0; --i) {
            Expense expense;
            expense.amount = random.bounded(0, 50000) + (random.bounded(2) ? 0.5 : 0.0);
            expense.categoryId = categories[random.bounded(4)];
            expense.date = now.addSecs(-qint64(random.bounded(0, 530 * 86400))).toMSecsSinceEpoch();
            expense.isExcludedFromBudget = random.bounded(10) == 0;
            expenses.append(expense);
        }

        // Both sides get the same periods, so this compares the carries and the spending sums, not
        // how the periods are cut.
        const QList<CustomBudgetPeriod> periods = CustomBudgetPeriodService::completedPeriodsBefore(now, budget);
        const CustomBudgetRolloverChain::Chain swept =
            CustomBudgetRolloverChain::build(periods, history, budget, CustomBudgetSpendingTimeline(spendingOf(expenses)));
        const CustomBudgetRolloverChain::Chain literal = literalChain(periods, history, budget, expenses);
        ASSERT_EQ(swept.entries, literal.entries) << "round " << round;
        ASSERT_EQ(swept.finalCarry, literal.finalCarry) << "round " << round;
    }
}

}  // namespace
}  // namespace quillet
