#include "stats_test_env.h"
#include "support/statement_log.h"

#include "core/shell/shell_providers.h"
#include "core/time/calendar.h"

#include "features/expense/data/previous_calendar_month_amounts.h"
#include "features/expense/domain/expense_repository.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/payment_method/data/payment_method_providers.h"
#include "features/stats/domain/calendar_month_cycle.h"
#include "features/stats/domain/monthly_expense_stats.h"
#include "features/stats/domain/monthly_review_service.h"
#include "features/stats/domain/monthly_trend_service.h"
#include "features/stats/presentation/stats_chart_providers.h"

#include <QRegularExpression>

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

// The monthly body's one snapshot of a month against the reads each panel
// made for itself before it: the two reviews, the trend with its
// comparison and the month before's whole amounts, on a ledger seeded
// around the edges a month has.
class MonthlyExpenseSnapshotTest : public StatsContainerTest {
protected:
    void SetUp() override {
        StatsContainerTest::SetUp();
        awaitTask(CategoryService::getInstance());
        db->execute(QStringLiteral("UPDATE categories SET budget_amount = 20000 WHERE id IN ('food', 'cafe')"));
        db->insert(QStringLiteral("budgets"), Row{{"monthly_budget", 300000}, {"start_day", 1}, {"created_at", "2023-01-01T00:00:00.000"},
                                                  {"updated_at", "2023-01-01T00:00:00.000"}});
        // From 2024 on only food and transport count towards the budget.
        db->execute(QStringLiteral("INSERT INTO budget_period_settings (id, included_category_ids, effective_from, created_at) "
                                   "VALUES ('s', '[\"food\",\"transport\"]', '2024-01-01T00:00:00.000', '2024-01-01T00:00:00.000')"));
    }

public:
    // Used by the cases' seeding functions.
    void spend(double amount, const QDateTime& when, const char* category = "food", bool excluded = false,
               const char* method = nullptr) {
        const qint64 id = addExpense(amount, when, excluded, QString::fromLatin1(category));
        // The snapshot reads the methods for the month's breakdown.
        if (method)
            db->execute(QStringLiteral("UPDATE expenses SET payment_method_id = ? WHERE id = ?"), {QString::fromLatin1(method), id});
    }
    // The whole days of the window of the one row read the log holds (-1 without exactly one).
    static qint64 daysOfTheOneRowRead(StatementLog& log) {
        static const QRegularExpression window(QStringLiteral("date >= (-?\\d+) AND date < (-?\\d+)"));
        QStringList reads;
        for (const QString& sql : log.expanded())
            if (sql.startsWith(QStringLiteral("SELECT store"))) reads << sql;
        if (reads.size() != 1) {
            ADD_FAILURE() << reads.size() << " row reads";
            return -1;
        }
        const QRegularExpressionMatch bounds = window.match(reads.first());
        if (!bounds.hasMatch()) {
            ADD_FAILURE() << reads.first().toStdString();
            return -1;
        }
        return (bounds.captured(2).toLongLong() - bounds.captured(1).toLongLong()) / 86400000;
    }
    // The rows of a read of both months, with their methods.
    void expectTheRowsOfAReadOfBothMonths(const MonthlyExpenseRows& rows, int year, int month) {
        const Result<MonthlyExpenseRows> whole = MonthlyExpenseRows::read(*container->read(expenseRepositoryProvider), year, month);
        ASSERT_TRUE(whole.isSuccess());
        EXPECT_EQ(rows.current, whole.value().current);
        EXPECT_EQ(rows.previous, whole.value().previous);
        EXPECT_EQ(rows.currentPaymentMethodIds, whole.value().currentPaymentMethodIds);
        EXPECT_EQ(rows.previousPaymentMethodIds, whole.value().previousPaymentMethodIds);
        EXPECT_EQ(rows.plainRows, whole.value().plainRows);
    }
    // An exclusion value the application never writes, as another writer might store it.
    void storeExclusion(double amount, int stored) {
        db->execute(QStringLiteral("UPDATE expenses SET is_excluded_from_budget = ? WHERE amount = ?"), {stored, amount});
    }
};

TEST_P(MonthlyExpenseSnapshotTest, TheSnapshotGivesEveryPanelTheFiguresOfItsOwnReads) {
    struct Case {
        const char* name;
        int year;
        int month;
        // Of the year chart's buckets, those the snapshot gives.
        int heldMonths;
        std::function<void(MonthlyExpenseSnapshotTest&)> seed;
    };
    const std::vector<Case> cases = {
        {"budget-excluded rows, halves and over-budget categories", 2025, 2, 2,
         [](MonthlyExpenseSnapshotTest& t) {
             t.spend(12000.5, at(2025, 2, 3, 12), "food", false, "card-a");
             t.spend(-0.5, at(2025, 2, 4, 9), "food");
             t.spend(30000, at(2025, 2, 5, 9), "cafe", true, "card-a");  // left out of budgets
             t.spend(25000.49, at(2025, 2, 10, 18), "cafe", false, "card-b");
             t.spend(7000.5, at(2025, 1, 12, 8), "transport", false, "card-b");
             t.spend(9000.7, at(2025, 1, 20, 8), "food", true);
         }},
        {"the month boundary at 23:59:59.999", 2025, 3, 2,
         [](MonthlyExpenseSnapshotTest& t) {
             t.spend(4100, at(2025, 2, 28, 23, 59, 59, 999), "food", false, "card-a");  // the month before's last moment
             t.spend(4200, at(2025, 3, 1), "food", false, "card-a");                    // the month's first
             t.spend(4300, at(2025, 3, 31, 23, 59, 59, 999), "shopping");               // the month's last
             t.spend(4400, at(2025, 4, 1), "food");                                     // the month after
             t.spend(4500, at(2025, 1, 31, 23, 59, 59, 999), "cafe");                   // two months before
         }},
        {"America/New_York's spring change (March 9) and a month running today", 2025, 4, 2,
         [](MonthlyExpenseSnapshotTest& t) {
             t.spend(1500, at(2025, 3, 9, 1, 30), "food", false, "card-a");
             t.spend(1600, at(2025, 3, 9, 3, 30), "food", false, "card-b");
             t.spend(1700, at(2025, 3, 10, 0, 0), "transport");
             t.spend(2000, at(2025, 4, 16, 9), "food", false, "card-a");
             t.spend(2500, at(2025, 4, 17, 9), "food");  // tomorrow: in the month's rows, not yet in its review
             t.spend(900, at(2025, 4, 30, 23, 59, 59, 999), "cafe");
         }},
        {"America/New_York's autumn change (November 3)", 2024, 12, 2,
         [](MonthlyExpenseSnapshotTest& t) {
             t.spend(3100, at(2024, 11, 3, 0, 30), "food", false, "card-a");
             t.spend(3200, at(2024, 11, 3, 1, 30), "food");
             t.spend(3300, at(2024, 11, 3, 23, 30), "cafe", false, "card-b");
             t.spend(3400, at(2024, 11, 30, 23, 59, 59, 999), "transport");
             t.spend(3500, at(2024, 12, 1, 0, 0), "food", true);
             t.spend(3600, at(2024, 12, 31, 23, 59, 59, 999), "food", false, "card-a");
         }},
        {"January after December of the year before, and a month without rows", 2024, 1, 1,
         [](MonthlyExpenseSnapshotTest& t) { t.spend(8800, at(2023, 12, 31, 23, 59, 59, 999), "food", false, "card-a"); }},
        {"a sum that reaches a half only added oldest first, and one past a double's whole numbers", 2025, 3, 1,
         [](MonthlyExpenseSnapshotTest& t) {
             t.spend(0.1, at(2025, 3, 2, 9), "food");
             t.spend(0.1, at(2025, 3, 2, 9), "food");
             t.spend(2000.3, at(2025, 3, 2, 10), "food");  // 2000.5 oldest first, 2000.4999... newest first
             t.spend(1e16, at(2025, 2, 2, 9), "cafe");  // past the whole numbers a double adds exactly
             t.spend(1, at(2025, 2, 3, 9), "cafe");
             t.spend(2500, at(2025, 1, 5, 9), "transport");
         }},
        {"an exclusion stored as neither 0 nor 1 counts in no bucket", 2025, 4, 0,
         [](MonthlyExpenseSnapshotTest& t) {
             t.spend(1200, at(2025, 4, 2, 9), "food");
             t.spend(1300, at(2025, 4, 3, 9), "food");
             t.spend(1400, at(2025, 3, 3, 9), "cafe");
             t.storeExclusion(1300, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->execute(QStringLiteral("DELETE FROM expenses"));
        c.seed(*this);
        container = std::make_unique<ProviderContainer>();
        const BudgetCycle month = calendarMonthCycle(c.year, c.month);
        const BudgetCycle before = previousCalendarMonthCycle(c.year, c.month);

        // Each panel's own reads, as before the snapshot.
        std::shared_ptr<MonthlyReviewService> reviews = awaitTask(container->future(monthlyReviewServiceFutureProvider));
        const Result<MonthlyReviewEntity> review = awaitTask(reviews->getMonthlyReviewForCycle(month));
        const Result<MonthlyReviewEntity> previousReview = awaitTask(reviews->getMonthlyReviewForCycle(before));
        const Result<MonthlyTrendEntity> trend =
            awaitTask(container->read(monthlyTrendServiceProvider)->getMonthlyTrendForCycle(month, true, before));
        const QMap<QString, qint64> previousAmounts = settled(previousCalendarMonthAmountsProvider(CalendarMonthKey{c.month, c.year}));
        const std::shared_ptr<ExpenseRepository> expenses = container->read(expenseRepositoryProvider);

        // The snapshot.
        const MonthlyStatsKey key{c.year, c.month, 0};
        const std::shared_ptr<const MonthlyExpenseFigures> figures = settled(monthlyExpenseFiguresProvider(key));
        const std::shared_ptr<const MonthlyReviewService::ReviewPair> pair = settled(monthlyExpenseReviewsProvider(key));
        ASSERT_TRUE(figures->rows.isSuccess()) << figures->rows.message().toStdString();
        ASSERT_TRUE(review.isSuccess() && previousReview.isSuccess() && trend.isSuccess());
        EXPECT_EQ(pair->first, review) << review.value().toString().toStdString();
        EXPECT_EQ(pair->second, previousReview);
        EXPECT_EQ(figures->trend, trend);
        EXPECT_EQ(figures->previousWholeAmounts, previousAmounts);
        // Each month's rows are what the store's own read of that month gives, in its order.
        EXPECT_EQ(figures->rows.value().current, expenses->getDaySpending(month.start, month.end).value());
        EXPECT_EQ(figures->rows.value().previous, expenses->getDaySpending(before.start, before.end).value());

        // The year's months: the chart of every bucket read, with the months
        // the snapshot holds taken from its rows and only the others read.
        const StatsChartKey yearKey{QDate(c.year, 1, 1).startOfDay(), StatsChartAxis::month};
        const StatsChartData readChart = settled(statsChartDataProvider(yearKey));
        {
            StatementLog log(*db);
            EXPECT_EQ(settled(monthlyStatsChartDataProvider(MonthlyStatsChartKey{key, yearKey})), readChart);
            static const QRegularExpression bucketValues(QStringLiteral("\\(\\d+, \\?\\d+, \\?\\d+\\)"));
            qsizetype readBuckets = 0;
            for (const QString& sql : log.startingWith(QStringLiteral("WITH RECURSIVE buckets"))) {
                for (QRegularExpressionMatchIterator match = bucketValues.globalMatch(sql); match.hasNext(); match.next()) ++readBuckets;
            }
            EXPECT_EQ(readBuckets, readChart.bars.size() - c.heldMonths);
        }

        // The month's payment methods: the breakdown's own figures, from the
        // snapshot's rows within the month, from a read of their own beyond it.
        struct Window {
            const char* name;
            QDateTime start;
            QDateTime end;
            std::optional<QSet<QString>> categories;
            bool withinTheMonth;
        };
        const QDateTime endOfToday = calendar::endOfDay(Clock::current().now().date());
        const std::vector<Window> windows = {
            {"the whole month", month.start, month.end, std::nullopt, true},
            {"to today", month.start, std::min(month.end, endOfToday), std::nullopt, true},
            {"its cafe", month.start, month.end, QSet<QString>{QStringLiteral("cafe")}, true},
            {"from the month before", before.start, month.end, std::nullopt, false},
        };
        for (const Window& window : windows) {
            SCOPED_TRACE(window.name);
            const PaymentMethodBreakdownArgs args{window.start, window.end, PaymentMethodScopeKey::personal(), window.categories};
            const PaymentMethodTotals own = settled(paymentMethodBreakdownProvider(args));
            StatementLog log(*db);
            EXPECT_EQ(settled(monthlyPaymentMethodTotalsProvider(MonthlyPaymentMethodsKey{key, args})), own);
            EXPECT_EQ(log.startingWith(QStringLiteral("SELECT store")).isEmpty(), window.withinTheMonth);
        }
    }
}

TEST_P(MonthlyExpenseSnapshotTest, BothReviewsReadTheCategoriesOnceAndAChangeSendsThePaymentMethodsToTheStore) {
    spend(12000, at(2025, 4, 3, 12), "food", false, "card-a");
    spend(3000, at(2025, 3, 3, 12), "cafe", false, "card-b");
    const MonthlyStatsKey key{2025, 4, 0};
    settled(monthlyReviewServiceFutureProvider);
    {
        StatementLog log(*db);
        settled(monthlyExpenseReviewsProvider(key));
        EXPECT_EQ(log.startingWith(QStringLiteral("SELECT * FROM categories")).size(), 1);
    }
    const BudgetCycle april = calendarMonthCycle(2025, 4);
    const PaymentMethodBreakdownArgs args{april.start, april.end, PaymentMethodScopeKey::personal(), std::nullopt};
    const MonthlyPaymentMethodsKey shared{key, args};
    container->listen(monthlyPaymentMethodTotalsProvider(shared), nullptr, [](const AsyncValue<PaymentMethodTotals>&) {});
    EXPECT_EQ(settled(monthlyPaymentMethodTotalsProvider(shared)), (PaymentMethodTotals{{"card-a", 12000.0}}));
    const StatsChartKey yearKey{QDate(2025, 1, 1).startOfDay(), StatsChartAxis::month};
    const MonthlyStatsChartKey chartKey{key, yearKey};
    container->listen(monthlyStatsChartDataProvider(chartKey), nullptr, [](const AsyncValue<StatsChartData>&) {});
    settled(monthlyStatsChartDataProvider(chartKey));

    // A save the snapshot of seed 0 has not seen: the totals read the store again.
    spend(500, at(2025, 4, 9, 12), "food", false, "card-b");
    notifyExpenseDataChanged(*container);
    ASSERT_TRUE(processEventsUntil([&] { return !container->read(monthlyPaymentMethodTotalsProvider(shared)).isLoading; }));
    EXPECT_EQ(settled(monthlyPaymentMethodTotalsProvider(shared)), settled(paymentMethodBreakdownProvider(args)));
    EXPECT_EQ(settled(monthlyPaymentMethodTotalsProvider(shared)), (PaymentMethodTotals{{"card-b", 500.0}, {"card-a", 12000.0}}));
    // The year's months too, from the store again: April's bar holds the new expense.
    ASSERT_TRUE(processEventsUntil([&] { return !container->read(monthlyStatsChartDataProvider(chartKey)).isLoading; }));
    const StatsChartData chart = settled(monthlyStatsChartDataProvider(chartKey));
    EXPECT_EQ(chart, settled(statsChartDataProvider(yearKey)));
    ASSERT_EQ(chart.bars.size(), 4);
    EXPECT_EQ(chart.bars[3].total, 12500);
}

TEST_P(MonthlyExpenseSnapshotTest, AStepToTheNextOrPreviousMonthReadsOnlyTheMonthTheHeldSnapshotLacks) {
    spend(5100, at(2024, 11, 3, 1, 30), "food", false, "card-a");
    spend(5200, at(2024, 11, 30, 23, 59, 59, 999), "cafe");
    spend(5300, at(2024, 12, 1), "food", true, "card-b");
    spend(5400, at(2024, 12, 31, 23, 59, 59, 999), "transport", false, "card-a");
    spend(5500, at(2025, 1, 1), "food", false, "card-b");
    spend(5600, at(2025, 1, 31, 12), "cafe");
    spend(5700, at(2025, 2, 14, 9), "food", false, "card-a");
    spend(5800, at(2025, 3, 9, 3, 30), "food");
    spend(5900, at(2025, 3, 31, 23, 59, 59, 999), "cafe", false, "card-b");
    struct Case {
        const char* name;
        MonthlyStatsKey held;
        MonthlyStatsKey shown;
        // Of the one read's window, in whole days about: one month's or two.
        bool readsOneMonth;
    };
    const Case cases[] = {
        {"forward into a new year", {2024, 12, 0}, {2025, 1, 0}, true},
        {"back into the year before", {2025, 1, 0}, {2024, 12, 0}, true},
        {"back from a month with a daylight-saving change", {2025, 3, 0}, {2025, 2, 0}, true},
        {"forward into it", {2025, 2, 0}, {2025, 3, 0}, true},
        {"two months on", {2024, 12, 0}, {2025, 2, 0}, false},
        {"another seed", {2025, 1, 0}, {2025, 2, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container = std::make_unique<ProviderContainer>();
        settled(monthlyExpenseFiguresProvider(c.held));
        StatementLog log(*db);
        const std::shared_ptr<const MonthlyExpenseFigures> figures = settled(monthlyExpenseFiguresProvider(c.shown));
        ASSERT_TRUE(figures->rows.isSuccess());
        const qint64 days = daysOfTheOneRowRead(log);
        ASSERT_GE(days, 0);
        EXPECT_EQ(days < 32, c.readsOneMonth) << days;

        expectTheRowsOfAReadOfBothMonths(figures->rows.value(), c.shown.year, c.shown.month);
        EXPECT_EQ(figures->trend, settled(monthlyExpenseFiguresProvider(MonthlyStatsKey{c.shown.year, c.shown.month, 7}))->trend);
    }
}

// A step reviews only the month the reviews it leaves lack: the one of the
// month both hold is taken from them while that month had ended when they
// were made (until then a review counts up to its day). Either way each
// review is the one made for its month alone.
TEST_P(MonthlyExpenseSnapshotTest, AStepReviewsOnlyTheMonthTheReviewsItLeavesLack) {
    spend(25000, at(2025, 1, 31, 23, 59, 59, 999), "food", false, "card-a");
    spend(5200, at(2025, 2, 1), "cafe");
    spend(5300, at(2025, 2, 28, 23, 59, 59, 999), "food", true, "card-b");
    spend(5400, at(2025, 3, 1), "transport", false, "card-a");
    spend(21000, at(2025, 3, 9, 3, 30), "cafe");
    spend(5600, at(2025, 4, 2, 12), "food");
    spend(5700, at(2025, 4, 20, 9), "cafe");  // after today: not yet in April's review
    spend(5800, at(2025, 5, 1), "food", false, "card-b");
    struct Case {
        const char* name;
        MonthlyStatsKey held;
        MonthlyStatsKey shown;
        QDateTime stepAt;  // the clock when the step is taken
        int monthsReviewed;
    };
    const QDateTime today = clock.now();
    const Case cases[] = {
        {"back a month", {2025, 3, 0}, {2025, 2, 0}, today, 1},
        {"forward a month", {2025, 1, 0}, {2025, 2, 0}, today, 1},
        {"back from the month running", {2025, 4, 0}, {2025, 3, 0}, today, 1},
        {"forward into the month running", {2025, 3, 0}, {2025, 4, 0}, today, 1},
        {"forward after the month held ended", {2025, 4, 0}, {2025, 5, 0}, at(2025, 5, 2, 9), 2},
        {"two months on", {2025, 1, 0}, {2025, 3, 0}, today, 2},
        {"another seed", {2025, 2, 0}, {2025, 3, 1}, today, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.setNow(today);
        container = std::make_unique<ProviderContainer>();
        settled(monthlyExpenseReviewsProvider(c.held));
        clock.setNow(c.stepAt);
        std::shared_ptr<const MonthlyReviewService::ReviewPair> pair;
        {
            StatementLog log(*db);
            pair = settled(monthlyExpenseReviewsProvider(c.shown));
            // Each review made reads the budget once.
            EXPECT_EQ(log.startingWith(QStringLiteral("SELECT id, monthly_budget")).size(), c.monthsReviewed);
        }
        std::shared_ptr<MonthlyReviewService> reviews = awaitTask(container->future(monthlyReviewServiceFutureProvider));
        EXPECT_EQ(pair->first, awaitTask(reviews->getMonthlyReviewForCycle(calendarMonthCycle(c.shown.year, c.shown.month))));
        EXPECT_EQ(pair->second, awaitTask(reviews->getMonthlyReviewForCycle(previousCalendarMonthCycle(c.shown.year, c.shown.month))));
    }
}

// A save the month's held snapshot of the seed before did not see reads the
// month alone when no write reached the month before's days, both months
// otherwise; either way the rows are those of a read of both months.
TEST_P(MonthlyExpenseSnapshotTest, ASaveReadsTheMonthBeforeAgainOnlyWhenAWriteReachedIt) {
    spend(5100, at(2025, 1, 31, 23, 59, 59, 999), "food", false, "card-a");
    spend(5200, at(2025, 2, 1), "cafe");
    spend(5300, at(2025, 2, 28, 23, 59, 59, 999), "food", true, "card-b");
    spend(5400, at(2025, 3, 1), "transport", false, "card-a");
    spend(5500, at(2025, 3, 31, 12), "cafe");
    struct Case {
        const char* name;
        std::function<void()> write;
        bool readsOneMonth;
    };
    const Case cases[] = {
        {"a new expense in the month", [&] { spend(700, at(2025, 3, 9, 3, 30), "food", false, "card-b"); }, true},
        {"one on the month's first moment", [&] { spend(800, at(2025, 3, 1)); }, true},
        {"one on the last moment of the month before", [&] { spend(900, at(2025, 2, 28, 23, 59, 59, 999)); }, false},
        {"an edit in the month before", [&] { db->execute(QStringLiteral("UPDATE expenses SET amount = 5250 WHERE amount = 5200")); }, false},
        {"an expense moved into the month",
         [&] { db->execute(QStringLiteral("UPDATE expenses SET date = ? WHERE amount = 5250"), {at(2025, 3, 2).toMSecsSinceEpoch()}); },
         false},
        {"a deletion in the month", [&] { db->execute(QStringLiteral("DELETE FROM expenses WHERE amount = 700")); }, true},
        {"an expense of another year", [&] { spend(1000, at(2024, 2, 10)); }, true},
    };
    int seed = 0;
    container = std::make_unique<ProviderContainer>();
    // Held as the body's panels hold it while the next seed is read.
    const auto hold = [&](int held) {
        const auto& snapshot = monthlyExpenseFiguresProvider(MonthlyStatsKey{2025, 3, held});
        container->listen(snapshot, nullptr, [](const AsyncValue<std::shared_ptr<const MonthlyExpenseFigures>>&) {});
        return settled(snapshot);
    };
    hold(seed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        notifyExpenseDataChanged(*container);
        StatementLog log(*db);
        const std::shared_ptr<const MonthlyExpenseFigures> figures = hold(++seed);
        ASSERT_TRUE(figures->rows.isSuccess());
        const qint64 days = daysOfTheOneRowRead(log);
        ASSERT_GE(days, 0);
        EXPECT_EQ(days < 32, c.readsOneMonth) << days;
        expectTheRowsOfAReadOfBothMonths(figures->rows.value(), 2025, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, MonthlyExpenseSnapshotTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
