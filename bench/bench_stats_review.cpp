// The category analysis, the monthly review and the daily trend on a ledger
// of 100,000 expenses over eight years: the analysis of the current month
// (with budgets) and of the whole eight years (as the statistics tab asks
// for a custom range), the review of the current cycle and the trend of the
// current cycle with its comparison, each beside the plainest SQL of the same
// sums in this program: a GROUP BY category with each row rounded, and the
// rows of both spans summed per day. The ratios are printed with their
// goals, and the parts of the two services whose bare side sums in SQL.
// `--expenses N` makes a smaller ledger.
#include "features/budget/data/budget_repository_impl.h"
#include "features/budget/domain/budget_period_resolver.h"
#include "features/budget/domain/category_budget_service.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/stats/data/personal_ledger_stats_source.h"
#include "features/stats/domain/category_analysis_service.h"
#include "features/stats/domain/monthly_review_service.h"
#include "features/stats/domain/monthly_trend_service.h"
#include "platform/clock/clock.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"
#include "services/category_service.h"

#include "await_blocking.h"
#include "bench_support.h"

#include <QHash>
#include <QTemporaryDir>

#include <cstdio>

using namespace quillet;
using namespace quillet::bench;

namespace {

// Per-category sums of a window, each row rounded half away from zero in SQL.
double bareCategorySumsMicros(Database& db, const QDateTime& start, const QDateTime& end, bool budgetIncludedOnly,
                              qint64& checksum) {
    // CAST cuts toward zero, so half is added first, away from zero: 2.5 becomes 3.0 and then 3,
    // -2.5 becomes -3, and 2.4 becomes 2.9 and then 2. Rounding comes before the sum, so two rows
    // of 0.5 give 2, not 1. The optional filter has to land between WHERE and GROUP BY, which is
    // why the text is joined from pieces.
    Statement sums = db.prepare(
        QStringLiteral("SELECT categoryId, SUM(CAST(amount + (CASE WHEN amount < 0 THEN -0.5 ELSE 0.5 END) AS INTEGER)) "
                       "FROM expenses WHERE deleted_at IS NULL AND date >= ? AND date < ?") +
        (budgetIncludedOnly ? QStringLiteral(" AND is_excluded_from_budget = 0") : QString()) + QStringLiteral(" GROUP BY categoryId"));
    // The window is widened to whole local days and the time parts of start and end are ignored.
    // An end of 31 March 14:00 gives an upper bound of 1 April 00:00, which the query excludes
    // with its strict comparison, so all of 31 March is counted.
    const qint64 from = start.toLocalTime().date().startOfDay().toMSecsSinceEpoch();
    const qint64 until = end.toLocalTime().date().addDays(1).startOfDay().toMSecsSinceEpoch();
    return microsPerRun(5, [&] {
        sums.bindAll({from, until});
        checksum += readAllColumns(sums);
        sums.reset();
    });
}

// The budget-counted rows of both spans summed per calendar day.
double bareDailySumsMicros(Database& db, const QList<std::pair<QDateTime, QDateTime>>& spans, qint64& checksum) {
    // One prepared statement serves every span; only its two bounds change.
    Statement rows = db.prepare(QStringLiteral(
        "SELECT date, amount FROM expenses WHERE deleted_at IS NULL AND is_excluded_from_budget = 0 AND date >= ? AND date < ?"));
    return microsPerRun(5, [&] {
        for (const auto& [start, end] : spans) {
            // A fresh table for each span keeps the days of the two periods apart.
            QHash<qint64, qint64> days;
            rows.bindAll({start.date().startOfDay().toMSecsSinceEpoch(), end.date().addDays(1).startOfDay().toMSecsSinceEpoch()});
            // The key is the Julian day of the local date, so expenses at 23:30 and at 00:30 the
            // next morning go to different days. llround rounds each row half away from zero, the
            // same rule the SQL of bareCategorySumsMicros spells out.
            while (rows.step())
                days[QDateTime::fromMSecsSinceEpoch(rows.columnInt64(0)).date().toJulianDay()] +=
                    std::llround(rows.columnDouble(1));
            // The next span binds new values to this statement, which SQLite accepts only after a
            // reset.
            rows.reset();
            // Only the number of days with spending enters the checksum, not their sums.
            checksum += days.size();
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    const int expenseCount = intOption(argc, argv, "--expenses", 100000);

    QTemporaryDir dir;
    // The folder is redirected before the database is opened, and before any service or repository
    // is created.
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = openBlocking();
    const QDateTime now = Clock::current().now();
    insertSpreadExpenses(*db, expenseCount, now.addYears(-8), now);
    // One budget that starts on day 1, and limits on two categories, give the budget parts of the
    // services rows to work with.
    db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day, created_at) VALUES (3000000, 1, '2010-01-01T00:00:00.000')"));
    db->execute(QStringLiteral("UPDATE categories SET budget_amount = 1500000 WHERE id IN ('food', 'cafe')"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Awaited after the category limits are written, so whatever the service reads from the table
    // already holds them, and before CategoryService::instance() is used below.
    awaitBlocking(CategoryService::getInstance());
    std::printf("%d expenses over 8 years\n\n", expenseCount);

    // The services share these repositories, so the analysis, the review and the trend all work
    // through the same expense and budget objects.
    auto expenses = std::make_shared<ExpenseRepositoryImpl>();
    auto budgets = std::make_shared<BudgetRepositoryImpl>();
    auto categoryBudgets = std::make_shared<CategoryBudgetService>(budgets, expenses, CategoryService::instance());
    auto source = std::make_shared<PersonalLedgerStatsSource>(expenses);
    CategoryAnalysisService analysis(source, budgets, categoryBudgets);
    MonthlyReviewService reviews(expenses, budgets, categoryBudgets);
    MonthlyTrendService trends(source);
    const BudgetCycle cycle = budgets->getCycleAt(now).value();
    // The previous cycle is the one that holds the last millisecond before this cycle starts: for
    // a start on 1 March 00:00 that moment is the last one of February.
    const BudgetCycle previous = budgets->getCycleAt(cycle.start.addMSecs(-1)).value();
    const StatsDateRange eightYears{now.addYears(-8), now};

    qint64 checksum = 0;
    // Timed with the default flags, budgets included; the next measurement turns them off, and the
    // gap between the two shows what the budgets cost.
    const double month = microsPerRun(5, [&] {
        checksum += awaitBlocking(analysis.getAnalysis(std::nullopt, stats::PeriodFilter::thisMonth)).value().totalAmount;
    });
    const double monthNoBudget = microsPerRun(5, [&] {
        checksum += awaitBlocking(analysis.getAnalysis(std::nullopt, stats::PeriodFilter::thisMonth, false, false)).value().totalAmount;
    });
    // Built without the category budget service, so that the review's own share can be told from
    // the category budgets, which are timed alone after it.
    MonthlyReviewService reviewsAlone(expenses, budgets);
    const double reviewAlone = microsPerRun(5, [&] {
        checksum += awaitBlocking(reviewsAlone.getMonthlyReviewForCycle(cycle)).value().totalSpent;
    });
    const double categoryBudgetsOnly = microsPerRun(5, [&] {
        checksum += awaitBlocking(categoryBudgets->getAllCategoryBudgetsForCycle(cycle)).value().size();
    });
    // These four repository calls return their results directly, so no event loop wait is part of
    // their times. They are printed as parts and enter no ratio.
    const double daySpending = microsPerRun(5, [&] { checksum += expenses->getDaySpending(cycle.start, cycle.end).value().size(); });
    const double cycleAt = microsPerRun(5, [&] { checksum += budgets->getCycleAt(now).value().totalDays(); });
    const double budgetFor = microsPerRun(5, [&] { checksum += budgets->getBudgetForCycle(cycle, now).value(); });
    const double settings = microsPerRun(5, [&] { checksum += budgets->getPeriodSettingsAsc().value().size(); });
    std::printf("parts: the month's day rows %.1f us, its cycle %.1f us, its budget %.1f us, the budget settings %.1f us\n", daySpending,
                cycleAt, budgetFor, settings);
    std::printf("parts: the month's analysis without budgets %.1f us, the review without category budgets %.1f us, the category "
                "budgets alone %.1f us\n\n",
                monthNoBudget, reviewAlone, categoryBudgetsOnly);
    // With a budget that starts on day 1, the cycle's bounds serve as the bounds of the current
    // month.
    const double monthBare = bareCategorySumsMicros(*db, cycle.start, cycle.end, false, checksum);
    // A smaller run count than elsewhere, for a range that spans the whole ledger. The result is
    // still a time per run, so it compares directly with the bare side. The true third argument is
    // paired with a bare read of budget-counted rows only.
    const double wide = microsPerRun(2, [&] {
        checksum += awaitBlocking(analysis.getAnalysis(eightYears, stats::PeriodFilter::custom, true, false)).value().totalAmount;
    });
    const double wideBare = bareCategorySumsMicros(*db, eightYears.start, eightYears.end, true, checksum);
    const double review = microsPerRun(5, [&] {
        checksum += awaitBlocking(reviews.getMonthlyReviewForCycle(cycle)).value().totalSpent;
    });
    // The bare read stops at now when the cycle is still running; the helper then widens that to
    // the end of today.
    const double reviewBare = bareCategorySumsMicros(*db, cycle.start, std::min(cycle.end, now), true, checksum);
    const double trend = microsPerRun(5, [&] {
        checksum += awaitBlocking(trends.getMonthlyTrendForCycle(cycle, true, previous)).value().previousDaily.size();
    });
    // The comparison covers as many days of the previous cycle as have begun in this one. From 1
    // March to 15 March elapsed is 14, so the second span runs from 1 to 15 February; the helper
    // includes the end day, which makes 15 days on both sides.
    const int elapsed = int(cycle.start.date().daysTo(now.date()));
    const double trendBare = bareDailySumsMicros(
        *db, {{cycle.start, cycle.end}, {previous.start, previous.start.date().addDays(elapsed).startOfDay()}}, checksum);

    std::printf("analysis, current month            %10.1f us, bare GROUP BY %10.1f us\n", month, monthBare);
    std::printf("analysis, 8-year custom range      %10.1f us, bare GROUP BY %10.1f us\n", wide, wideBare);
    std::printf("review, current cycle              %10.1f us, bare GROUP BY %10.1f us\n", review, reviewBare);
    std::printf("trend with comparison              %10.1f us, bare per day  %10.1f us\n", trend, trendBare);
    // The checksum gathers a figure from every measurement, so the timed results are used.
    std::printf("(checksum %lld)\n\n", static_cast<long long>(checksum));
    // The service's time comes first and the bare time second. The goals, the 16 ms limit too,
    // stand only in the labels and do not change the exit code.
    ratios().add("analysis month / bare (goal <= 2, < 16 ms)", month, monthBare);
    ratios().add("analysis 8 years / bare (goal <= 3)", wide, wideBare);
    ratios().add("review current cycle / bare (goal <= 2)", review, reviewBare);
    ratios().add("trend with comparison / bare (goal <= 2)", trend, trendBare);
    ratios().print();
    return 0;
}
