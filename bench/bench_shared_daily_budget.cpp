// Today's shared daily budget over the mirror of a group of 100,000
// expenses spread across 8 years: the budget row and the cycle's rows read
// from the mirror (the budget read of the repository) and summed by
// SharedDailyBudgetService::compute (what runs
// on every data change), beside a bare SQL sum of the same cycle's
// budget-included amounts. Goal: at most 2x, and under 16 ms.
#include "bench_support.h"
#include "await_blocking.h"
#include "core/time/now_instant.h"
#include "features/shared_ledger/data/shared_budget_repository_impl.h"
#include "features/shared_ledger/data/shared_expense_repository_impl.h"
#include "core/rounding.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/shared_ledger/domain/shared_daily_budget_service.h"
#include "platform/clock/local_time_zone_file.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace quillet;

namespace {

// The count is also the divisor that spreads the rows over the eight years, so another value keeps
// the date range and only changes the gaps. The label given to reportRatio spells out 100,000 and
// has to change with it.
constexpr int kSharedDailyExpenses = 100000;
constexpr int kSharedDailyRounds = 15;
const QString kBenchGroup = QStringLiteral("bench-group");

}  // namespace

// Seeds the mirror once, runs both sides once untimed to compare their sums, then times them in
// turn. The goals are only printed: a miss still exits with 0.
int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    // Moves QStandardPaths to its test locations, so it has to come before anything asks for a
    // path, the opening of the database included.
    QStandardPaths::setTestModeEnabled(true);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    std::shared_ptr<Database> db = bench::openBlocking();
    const QDateTime now = nowInstant().toDateTime();
    const QDateTime first = now.addYears(-8);
    std::fprintf(stderr, "seeding %d mirror rows...\n", kSharedDailyExpenses);
    db->transaction([&] {
        // Rows of an earlier run may still be in the file. Left there, they would add to the
        // cycle's sum and to the rows read.
        db->execute(QStringLiteral("DELETE FROM shared_expenses WHERE group_id = ?"), {kBenchGroup});
        db->execute(QStringLiteral("DELETE FROM shared_budgets WHERE group_id = ?"), {kBenchGroup});
        Statement insert = db->prepare(QStringLiteral(
            "INSERT INTO shared_expenses (group_id, cloud_id, shared_category_id, created_by_user_id, store, amount, date, "
            "is_excluded_from_budget) VALUES (?, ?, ?, 'u', 'Shop', ?, ?, ?)"));
        // Row i falls at first + span * i / count: row 0 exactly eight years back, the last one a
        // step of about 42 minutes before now. The product stays near 2.5e16, well inside 64 bits.
        const qint64 span = first.msecsTo(now);
        for (int i = 0; i < kSharedDailyExpenses; ++i) {
            insert.bind(1, kBenchGroup);
            insert.bind(2, QStringLiteral("e%1").arg(i));
            insert.bind(3, QStringLiteral("c%1").arg(i % 12));
            // Every amount ends in .5, from 1000.5 to 50999.5, so each row exercises the rounding
            // of halves.
            insert.bind(4, 1000.5 + (i * 7919) % 50000);
            insert.bind(5, first.toMSecsSinceEpoch() + span * i / kSharedDailyExpenses);
            insert.bind(6, i % 17 == 0 ? 1 : 0);
            insert.step();
            insert.reset();
        }
        // The start day 25 and the six category ids are written out again on the bare side below;
        // the two sums can only agree while both places match.
        db->insert(QStringLiteral("shared_budgets"),
                   Row{{"group_id", kBenchGroup}, {"monthly_budget", 900000}, {"start_day", 25}, {"cloud_id", kBenchGroup},
                       {"included_category_ids", "[\"c1\",\"c2\",\"c3\",\"c4\",\"c5\",\"c6\"]"}});
    });

    auto budgets = std::make_shared<SharedBudgetRepositoryImpl>(ExpenseDatabase::instance(), nullptr);
    SharedExpenseRepositoryImpl::Dependencies dependencies;
    dependencies.database = &ExpenseDatabase::instance();
    auto expenses = std::make_shared<SharedExpenseRepositoryImpl>(std::move(dependencies));

    qint64 oursSpent = 0;
    const auto ours = [&] {
        // The coroutine takes its state as parameters, which live in its own frame, and captures
        // nothing. The references stay valid because awaitBlocking holds this call until the task
        // is done.
        bench::awaitBlocking([](SharedBudgetRepositoryImpl& b, SharedExpenseRepositoryImpl& e, qint64& spent) -> QCoro::Task<void> {
            const QDateTime at = nowInstant().toDateTime();
            const Result<SharedBudget> budget = co_await b.getBudget(kBenchGroup, false);
            const BudgetCycle cycle = SharedDailyBudgetService::cycleFor(budget.value(), at);
            const Result<QList<SharedExpense>> rows =
                co_await e.getBudgetExpenses(kBenchGroup, cycle.start.date(), cycle.end.date(), false);
            spent = SharedDailyBudgetService::compute(budget.value(), rows.value(), at)->monthlySpent;
        }(*budgets, *expenses, oursSpent));
    };
    const BudgetCycle cycle = BudgetCycleService::cycleContaining(now, 25);
    // A cycle usually runs past today. With an end on the 24th and today the 10th, the smaller
    // bound chosen below is the 10th at 23:59:59.999.
    const qint64 endOfToday = QDateTime(now.date(), QTime(23, 59, 59, 999)).toMSecsSinceEpoch();
    qint64 bareSpent = 0;
    CachedStatement sum = db->cached(QStringLiteral(
        "SELECT amount FROM shared_expenses WHERE group_id = ? AND deleted_at IS NULL AND is_excluded_from_budget = 0 "
        "AND shared_category_id IN ('c1','c2','c3','c4','c5','c6') AND date >= ? AND date <= ?"));
    const auto bare = [&] {
        // Each run starts again from zero, as the lambda is called once per round. Rows are
        // rounded one by one before adding: two rows of 1000.5 give 1001 + 1001 = 2002, where
        // rounding their total would give 2001.
        bareSpent = 0;
        sum->bind(1, kBenchGroup);
        sum->bind(2, cycle.start.toMSecsSinceEpoch());
        sum->bind(3, std::min(cycle.end.toMSecsSinceEpoch(), endOfToday));
        while (sum->step()) bareSpent += roundHalfAwayFromZero(sum->columnDouble(0));
        sum->reset();
    };
    // These untimed runs fill the caches and both sums, so the comparison below has values to
    // check and the first timed round is not a cold one.
    ours();
    bare();
    if (oursSpent != bareSpent) std::fprintf(stderr, "sums differ: %lld vs %lld\n", qlonglong(oursSpent), qlonglong(bareSpent));
    std::vector<double> oursMs, bareMs;
    // The two sides alternate, so a slow spell of the machine falls on both and not on one alone.
    for (int round = 0; round < kSharedDailyRounds; ++round) {
        oursMs.push_back(bench::timeMs(ours));
        bareMs.push_back(bench::timeMs(bare));
    }
    const double oursMedian = bench::median(oursMs);
    bench::reportRatio("shared daily budget from the mirror, 100,000 rows", oursMedian * 1000.0,
                       "bare SQL sum of the cycle", bench::median(bareMs) * 1000.0, 2.0);
    std::printf("goal: under 16 ms per recompute; measured %.2f ms\n", oursMedian);
    bench::ratios().print();
    return 0;
}
