// The status of a daily custom budget with 1,500 completed periods over
// 30,000 expenses, and the statuses of 20 custom budgets, each beside a bare
// SQL read of the same expenses in this program, with the ratio.
// `--expenses N` makes a smaller ledger.
#include "platform/clock/local_time_zone_file.h"
#include "bench_support.h"
#include "core/database/database.h"
#include "core/database/statement.h"
#include "data/expense_database.h"
#include "features/budget/domain/custom_budget_period_service.h"
#include "features/budget/domain/custom_budget_service.h"
#include "features/expense/data/expense_repository_impl.h"
#include "platform/clock/clock.h"
#include "platform/paths/app_paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace quillet;
using bench::microsPerRun;
using bench::openBlocking;

namespace {

void report(const char* label, double measured, const char* bareLabel, double bare) {
    std::printf("%-40s %10.1f us\n%-40s %10.1f us\nratio %.2fx\n\n", label, measured, bareLabel, bare, measured / bare);
}

// The index alone varies the budgets: 0 gives 20000 with no category, 1 gives 21000 on food, 2
// gives 22000 on cafe, and 3 has no category again.
CustomBudgetEntity budgetOf(int index, CustomBudgetPeriodType type, const QDateTime& start, std::optional<qint64> days) {
    CustomBudgetEntity budget;
    budget.id = QStringLiteral("bench-%1").arg(index);
    budget.name = budget.id;
    budget.amount = 20000 + index * 1000;
    budget.periodType = type;
    budget.startDate = start;
    budget.recurIntervalDays = days;
    budget.rolloverEnabled = true;
    if (index % 3) budget.categoryIds = {index % 2 ? QStringLiteral("food") : QStringLiteral("cafe")};
    return budget;
}

}  // namespace

// Budget 0 is timed alone first, then again among all twenty. For each budget the period service
// gives the time range its bare read must cover, and that is worked out outside the timed parts.
int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    const int expenses = bench::intOption(argc, argv, "--expenses", 30000);

    QTemporaryDir dir;
    // Set before the database is opened, so that the benchmark works in the temporary folder,
    // which is removed on exit.
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = openBlocking();
    // From here on Qt's log messages are dropped, so they neither mix with the printed figures nor
    // add output to the timed runs.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    const QDateTime now = Clock::current().now();
    const QDateTime dailyStart = now.date().addDays(-1600).startOfDay();
    bench::insertSpreadExpenses(*db, expenses, dailyStart, now, /*amountSteps=*/9000);

    CustomBudgetService service(std::make_shared<ExpenseRepositoryImpl>());
    const CustomBudgetEntity daily = budgetOf(0, CustomBudgetPeriodType::everyNDays, dailyStart, 1);
    (void)service.createBudget(daily);
    const std::optional<CustomBudgetPeriod> current = CustomBudgetPeriodService::periodContaining(now, daily);
    const QList<CustomBudgetPeriod> completed = CustomBudgetPeriodService::completedPeriodsBefore(now, daily);
    std::printf("%d expenses over 1,600 days; the daily budget has %lld completed periods\n\n", expenses,
                qlonglong(completed.size()));

    // The plain way: the same expenses read straight from SQL, typed columns only.
    Statement bareRead = db->prepare(QStringLiteral(
        "SELECT date, amount, categoryId, is_excluded_from_budget FROM expenses WHERE deleted_at IS NULL AND date >= ? AND date < ?"));
    // Widens the range to whole local days: from the midnight that starts the first day up to, but
    // not including, the midnight after the last. A period ending at 00:00 on 10 May therefore
    // reads 10 May as well.
    const auto readBare = [&](const QDateTime& from, const QDateTime& to) {
        bareRead.bindAll({from.date().startOfDay().toMSecsSinceEpoch(), to.date().addDays(1).startOfDay().toMSecsSinceEpoch()});
        qint64 sum = 0;
        while (bareRead.step()) sum += bareRead.columnInt64(0) + qint64(bareRead.columnDouble(1)) + bareRead.columnText(2).size();
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // next call depends on this.
        bareRead.reset();
        return sum;
    };

    const double status = microsPerRun(5, [&] { (void)service.getStatus(daily.id, now); });
    // Needs at least one completed period and a current one; a daily budget begun 1,600 days ago
    // has both.
    const double bare = microsPerRun(5, [&] { (void)readBare(completed.first().start, current->end); });
    report("daily budget status, 1,500 periods", status, "bare SQL read of its expenses", bare);

    // Twenty budgets of every kind, started at different times.
    std::vector<std::pair<QDateTime, QDateTime>> spans;
    spans.emplace_back(completed.first().start, current->end);
    // Starts at 1 because the daily budget is already stored as number 0. Multiples of three
    // become one-off budgets, the same indexes that budgetOf leaves without a category.
    for (int i = 1; i < 20; ++i) {
        const CustomBudgetPeriodType type = i % 3 == 0   ? CustomBudgetPeriodType::oneOff
                                            : i % 3 == 1 ? CustomBudgetPeriodType::monthly
                                                         : CustomBudgetPeriodType::everyNDays;
        // Budget 2 starts 120 days ago and recurs every 3 days, budget 5 starts 300 days ago and
        // recurs every 6; the interval stays between 1 and 7.
        CustomBudgetEntity budget = budgetOf(i, type, now.date().addDays(-60 * i).startOfDay(), i % 7 + 1);
        // The end lies 30 days ahead, so the one-off budget is still running at the time of the
        // measurement.
        if (type == CustomBudgetPeriodType::oneOff) budget.endDate = now.addDays(30);
        (void)service.createBudget(budget);
        const std::optional<CustomBudgetPeriod> period = CustomBudgetPeriodService::periodContaining(now, budget);
        const QList<CustomBudgetPeriod> done = CustomBudgetPeriodService::completedPeriodsBefore(now, budget);
        // The span runs from the oldest completed period, or from the current one if none is
        // completed, to the current period's end. A budget with no period around now adds no bare
        // read.
        if (period) spans.emplace_back(done.isEmpty() ? period->start : done.first().start, period->end);
    }
    const double all = microsPerRun(3, [&] { (void)service.getActiveStatuses(); });
    const double bareAll = microsPerRun(3, [&] {
        // The spans overlap and are read one by one, without a category filter, so an expense is
        // read again for each span it falls in.
        for (const auto& [from, to] : spans) (void)readBare(from, to);
    });
    report("statuses of 20 custom budgets", all, "bare SQL reads of their expenses", bareAll);
    return 0;
}
