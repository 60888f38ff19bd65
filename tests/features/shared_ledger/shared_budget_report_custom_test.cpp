/*
 * Checks how a shared group's report source works out custom budgets: the status of the period
 * holding a given moment, the rollover history of completed periods, and spending split by
 * category and by day. The fixture writes budgets through the repository, the tests put expenses
 * into the backend, and the results are read back through source. The backend's request log shows
 * which date range was pulled. The dates assume a current day of 10 April 2025, so April is the
 * running period and 11 April is still to come.
 */
#include "shared_budget_report_test_env.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

class SharedBudgetReportCustomTest : public SharedBudgetReportTestBase {
protected:
    // A budget of the group written through the repository (with its first history row).
    QString createBudget(CustomBudgetPeriodType type, QDate start, std::optional<QDate> end = std::nullopt,
                         bool rollover = false, QStringList categoryIds = {}) {
        CustomBudgetEntity budget;
        budget.name = QStringLiteral("Trip");
        budget.amount = 100000;
        budget.categoryIds = std::move(categoryIds);
        budget.periodType = type;
        budget.startDate = start.startOfDay();
        if (end) budget.endDate = end->startOfDay();
        budget.rolloverEnabled = rollover;
        const Result<CustomBudgetEntity> created = await(customBudgets->createBudget(budget, group));
        EXPECT_TRUE(created.isSuccess()) << created.message().toStdString();
        // Drops the requests made by the creation, so that a test sees only those that follow it.
        backend().requestLog().clear();
        // A failed creation is reported above but does not stop the test; the id is then that of a
        // default entity.
        return created.valueOr({}).id;
    }
    // Keeps two outcomes apart: a failed call fails the test, while a successful call without a
    // value means that no period holds now.
    std::optional<CustomBudgetStatusEntity> statusOf(const QString& id, std::optional<QDateTime> now = std::nullopt) {
        const Result<std::optional<CustomBudgetStatusEntity>> status = await(source->getCustomStatus(id, now));
        EXPECT_TRUE(status.isSuccess()) << status.message().toStdString();
        return status.valueOr(std::nullopt);
    }
    QList<CustomBudgetRolloverEntry> historyOf(const QString& id) {
        const Result<QList<CustomBudgetRolloverEntry>> history = await(source->getCustomRolloverHistory(id));
        EXPECT_TRUE(history.isSuccess()) << history.message().toStdString();
        return history.valueOr({});
    }
    // The date window of the last range pull, in the request's own text.
    QString lastPullQuery() {
        // Stays empty when no pull was logged, so a check for a date in it then fails. Later
        // matches overwrite earlier ones, which leaves the last.
        QString query;
        for (const auto& entry : backend().requestLog().entries())
            if (entry.method == "GET" && entry.path.endsWith(QLatin1String(kExpenses))) query = entry.query;
        return query;
    }
    static QString ms(const QDate& day) { return QString::number(day.startOfDay().toMSecsSinceEpoch()); }
};

TEST_F(SharedBudgetReportCustomTest, WithoutACompletedPeriodTheRolloverHistoryIsEmpty) {
    const QString oneOff = createBudget(CustomBudgetPeriodType::oneOff, {2025, 4, 1}, QDate(2025, 4, 30));
    const QString firstPeriod = createBudget(CustomBudgetPeriodType::monthly, {2025, 4, 5});
    for (const QString& id : {oneOff, firstPeriod}) {
        EXPECT_TRUE(historyOf(id).isEmpty());
        EXPECT_TRUE(statusOf(id)) << id.toStdString();
    }
    // Monthly periods count from the day of the start date, here the 5th, and not from the 1st of
    // the month.
    EXPECT_EQ(statusOf(firstPeriod)->periodStart, QDate(2025, 4, 5).startOfDay());

    // A rolling monthly budget from January: one entry per completed month, oldest first.
    const QString rolling = createBudget(CustomBudgetPeriodType::monthly, {2025, 1, 1}, std::nullopt, /*rollover=*/true);
    putExpense(QStringLiteral("e-jan"), at(2025, 1, 10), 80000);
    putExpense(QStringLiteral("e-feb"), at(2025, 2, 10), 130000);
    const QList<CustomBudgetRolloverEntry> months = historyOf(rolling);
    ASSERT_EQ(months.size(), 3);
    EXPECT_EQ(months[0].periodStart, QDate(2025, 1, 1).startOfDay());
    // January leaves 100000 - 80000 = 20000. February gets that on top and spends 130000, so
    // 100000 + 20000 - 130000 = -10000: an overrun is carried too. March spends nothing and passes
    // on 100000 - 10000 = 90000, the carryOver of April below.
    EXPECT_EQ(months[0].carriedOut, 20000);
    EXPECT_EQ(months[1].carriedOut, -10000);
    EXPECT_EQ(months[2].periodStart, QDate(2025, 3, 1).startOfDay());
    EXPECT_EQ(statusOf(rolling)->carryOver, 90000);
}

TEST_F(SharedBudgetReportCustomTest, ABudgetWithoutAPeriodHoldingNowHasNoStatus) {
    const QString later = createBudget(CustomBudgetPeriodType::monthly, {2025, 5, 1});
    const QString ended = createBudget(CustomBudgetPeriodType::oneOff, {2025, 3, 1}, QDate(2025, 3, 31));
    // The first starts after today, the second is over and the third does not exist. An unknown id
    // must give a successful empty answer, since both helpers expect success. The ended one-off
    // has no history either, although its single period is complete.
    for (const QString& id : {later, ended, QStringLiteral("not-a-budget")}) {
        EXPECT_EQ(statusOf(id), std::nullopt) << id.toStdString();
        EXPECT_TRUE(historyOf(id).isEmpty()) << id.toStdString();
    }
}

TEST_F(SharedBudgetReportCustomTest, AnExplicitNowMovesThePeriodTheFetchAndTheStatus) {
    const QString id = createBudget(CustomBudgetPeriodType::monthly, {2025, 1, 1});
    putExpense(QStringLiteral("e-feb"), at(2025, 2, 10), 5000);
    putExpense(QStringLiteral("e-apr"), at(2025, 4, 5), 7000);

    const std::optional<CustomBudgetStatusEntity> february = statusOf(id, QDateTime(QDate(2025, 2, 15), QTime(12, 0)));
    ASSERT_TRUE(february);
    EXPECT_EQ(february->periodStart, QDate(2025, 2, 1).startOfDay());
    EXPECT_EQ(february->usedAmount, 5000);
    // From the completed January through the end of February.
    EXPECT_TRUE(lastPullQuery().contains(ms({2025, 1, 1}))) << lastPullQuery().toStdString();
    // The far edge is midnight on 1 March, so the window follows the explicit now and not today's
    // date.
    EXPECT_TRUE(lastPullQuery().contains(ms({2025, 3, 1}))) << lastPullQuery().toStdString();

    const std::optional<CustomBudgetStatusEntity> april = statusOf(id);
    ASSERT_TRUE(april);
    EXPECT_EQ(april->periodStart, QDate(2025, 4, 1).startOfDay());
    EXPECT_EQ(april->usedAmount, 7000);
    // The window runs to the end of the April period, past today.
    EXPECT_TRUE(lastPullQuery().contains(ms({2025, 5, 1}))) << lastPullQuery().toStdString();
}

TEST_F(SharedBudgetReportCustomTest, PeriodSpendingByCategoryAndByDay) {
    // The half tests rounding: food is 1200.5 + 300 = 1500.5, expected as 1501, and 2 April is
    // 1200.5 + 800 = 2000.5, expected as 2001.
    putExpense(QStringLiteral("food-1"), at(2025, 4, 2, 9), 1200.5);
    putExpense(QStringLiteral("cafe-1"), at(2025, 4, 2, 15), 800, QStringLiteral("c-cafe"));
    putExpense(QStringLiteral("food-2"), at(2025, 4, 4), 300);
    // The final true must keep this expense out of both lists: 4 April stays at 300.
    putExpense(QStringLiteral("excluded"), at(2025, 4, 4), 9999, QStringLiteral("c-food"), true);
    // Inside the requested range but after today, so it must not be counted either.
    putExpense(QStringLiteral("tomorrow"), at(2025, 4, 11), 5000);
    const QDateTime start = QDate(2025, 4, 1).startOfDay(), end(QDate(2025, 4, 30), QTime(23, 59, 59, 999));

    const Result<CustomBudgetPeriodSpending> all = await(source->getPeriodSpending({}, start, end));
    ASSERT_TRUE(all.isSuccess()) << all.message().toStdString();
    const QList<CustomBudgetCategorySpend> byCategory{{QStringLiteral("c-food"), 1501, 1501.0 / 2301},
                                                      {QStringLiteral("c-cafe"), 800, 800.0 / 2301}};
    // List equality includes the order, so food with 1501 has to come before cafe with 800.
    EXPECT_EQ(all.value().categorySpends, byCategory);
    const QList<CustomBudgetDailySpend> byDay{{QDate(2025, 4, 2).startOfDay(), 2001}, {QDate(2025, 4, 4).startOfDay(), 300}};
    EXPECT_EQ(all.value().dailySpends, byDay);

    const Result<CustomBudgetPeriodSpending> cafe = await(source->getPeriodSpending({QStringLiteral("c-cafe")}, start, end));
    ASSERT_TRUE(cafe.isSuccess());
    // The share is taken within the filtered categories, 800 / 800 = 1. The outer parentheses keep
    // the macro from splitting the list at its commas.
    EXPECT_EQ(cafe.value().categorySpends, (QList<CustomBudgetCategorySpend>{{QStringLiteral("c-cafe"), 800, 1.0}}));
    EXPECT_EQ(expensePulls(), 1) << "one range, one pull";

    // Amounts that are all 0: shares of 0, no division.
    putExpense(QStringLiteral("zero-a"), at(2025, 3, 3), 0);
    // 0.4 rounds to 0, and the share must follow the rounded amount: from the raw values cafe
    // would get 0.4 / 0.4 = 1.
    putExpense(QStringLiteral("zero-b"), at(2025, 3, 3), 0.4, QStringLiteral("c-cafe"));
    const Result<CustomBudgetPeriodSpending> zero =
        await(source->getPeriodSpending({}, QDate(2025, 3, 1).startOfDay(), QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59, 999))));
    ASSERT_TRUE(zero.isSuccess());
    ASSERT_EQ(zero.value().categorySpends.size(), 2);
    for (const CustomBudgetCategorySpend& spend : zero.value().categorySpends) EXPECT_EQ(spend.share, 0.0);
}

}  // namespace
}  // namespace quillet::test
