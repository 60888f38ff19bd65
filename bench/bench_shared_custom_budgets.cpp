// The statuses of ten every-day custom budgets of a shared group, each with
// 1,500 completed periods, over 60,000 mirrored expenses, beside a bare
// read of the same expenses (typed columns straight from SQL) with one pass
// summing them, with the ratio and its goal. Both run on this (the window's)
// thread; the backend reads before them are the same requests either way
// and are left out. `--expenses N` makes a smaller ledger.
#include "platform/clock/local_time_zone_file.h"
#include "await_blocking.h"
#include "bench_support.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/budget/domain/custom_budget_period_service.h"
#include "features/shared_ledger/data/shared_activity_repository.h"
#include "features/shared_ledger/data/shared_expense_repository_impl.h"
#include "features/shared_ledger/domain/shared_custom_budget_status.h"
#include "platform/clock/clock.h"
#include "platform/paths/app_paths.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace quillet;

namespace {

const QString kBenchGroup = QStringLiteral("bench-group");

CustomBudgetEntity everyDayBudget(int index, const QDateTime& start) {
    CustomBudgetEntity budget;
    budget.id = QStringLiteral("bench-%1").arg(index);
    budget.name = budget.id;
    budget.amount = 20000 + index * 1000;
    budget.periodType = CustomBudgetPeriodType::everyNDays;
    budget.recurIntervalDays = 1;
    budget.startDate = start;
    budget.rolloverEnabled = true;
    if (index % 3) budget.categoryIds = {index % 2 ? QStringLiteral("c-food") : QStringLiteral("c-cafe")};
    return budget;
}

CustomBudgetHistoryEntity startRow(const CustomBudgetEntity& budget) {
    CustomBudgetHistoryEntity row;
    row.customBudgetId = budget.id;
    row.amount = budget.amount;
    row.categoryIds = budget.categoryIds;
    row.rolloverEnabled = true;
    row.effectiveFrom = CustomBudgetPeriodService::startOf(budget);
    return row;
}

void insertSharedExpenses(Database& db, int count, const QDateTime& first, const QDateTime& last) {
    const qint64 from = first.toMSecsSinceEpoch();
    const qint64 span = last.toMSecsSinceEpoch() - from;
    db.transaction([&] {
        for (int i = 0; i < count; ++i) {
            db.insert(QStringLiteral("shared_expenses"),
                      Row{{"group_id", kBenchGroup},
                          {"cloud_id", QStringLiteral("e-%1").arg(i)},
                          {"shared_category_id", i % 2 ? QStringLiteral("c-food") : QStringLiteral("c-cafe")},
                          {"created_by_user_id", QStringLiteral("u-1")},
                          {"store", QStringLiteral("Mart")},
                          {"amount", double(1000 + (i * 37) % 9000) + 0.5},
                          {"date", from + span * i / count},
                          {"is_excluded_from_budget", i % 17 == 0 ? 1 : 0}});
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    const int expenses = bench::intOption(argc, argv, "--expenses", 60000);

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = bench::openBlocking();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    const QDateTime now = Clock::current().now();
    const QDateTime start = now.date().addDays(-1600).startOfDay();
    insertSharedExpenses(*db, expenses, start, now);

    QList<CustomBudgetEntity> budgets;
    QList<QList<CustomBudgetHistoryEntity>> histories;
    QDateTime fetchFrom = now;
    for (int i = 0; i < 10; ++i) {
        budgets << everyDayBudget(i, start);
        histories << QList<CustomBudgetHistoryEntity>{startRow(budgets.last())};
        fetchFrom = std::min(fetchFrom, sharedCustomBudgetFetchStart(budgets.last(), now));
    }
    std::printf("%d expenses over 1,600 days; each budget has %lld completed periods\n\n", expenses,
                qlonglong(CustomBudgetPeriodService::completedPeriodsBefore(now, budgets.first()).size()));

    SharedExpenseRepositoryImpl::Dependencies dependencies;
    dependencies.database = &ExpenseDatabase::instance();
    dependencies.activity = std::make_shared<SharedActivityRepository>(nullptr);
    SharedExpenseRepositoryImpl repository(std::move(dependencies));
    const auto readMirror = [&] {
        return bench::awaitBlocking(repository.getBudgetSpending(kBenchGroup, fetchFrom.date(), now.date(), /*refreshRemote=*/false))
            .value();
    };

    qint64 sink = 0;
    // What the status load does after its backend reads: the spending once, a timeline once, ten statuses.
    const double ours = bench::microsPerRun(3, [&] {
        const CustomBudgetSpendingTimeline spending(readMirror());
        for (int i = 0; i < budgets.size(); ++i)
            if (const auto status = computeSharedCustomBudgetStatus(now, budgets[i], spending, histories[i]))
                sink += status->carryOver + status->usedAmount;
    });
    // The plainest work: the same rows read straight from SQL, typed
    // columns only, summed in one pass.
    Statement bareRead = db->prepare(QStringLiteral(
        "SELECT date, amount, shared_category_id, is_excluded_from_budget FROM shared_expenses "
        "WHERE group_id = ? AND deleted_at IS NULL AND date >= ? AND date < ?"));
    const double bare = bench::microsPerRun(3, [&] {
        bareRead.bindAll({kBenchGroup, fetchFrom.date().startOfDay().toMSecsSinceEpoch(),
                          now.date().addDays(1).startOfDay().toMSecsSinceEpoch()});
        double total = 0;
        while (bareRead.step())
            if (bareRead.columnInt64(3) == 0) total += bareRead.columnDouble(1) + bareRead.columnText(2).size();
        bareRead.reset();
        sink += qint64(total);
    });
    bench::reportRatio("ten shared custom budget statuses", ours, "bare read and one summing pass", bare, 3.0);
    bench::ratios().print();
    return sink == 42 ? 1 : 0;
}
