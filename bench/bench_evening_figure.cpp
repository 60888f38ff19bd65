// The evening alarm's budget figure on 100,000 expenses over eight years
// with a two-category filter, beside the two bare SUM statements with the
// same bounds. Both run in this program; the ratio and the goal are printed.
// `--expenses N` makes a smaller ledger.
#include "core/database/database.h"
#include "core/database/statement.h"
#include "features/budget/data/budget_period_settings_data_source.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/notification/data/alarm_scheduler_service.h"
#include "platform/clock/clock.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"

#include "await_blocking.h"
#include "bench_support.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>

using namespace quillet;
using namespace quillet::bench;

// Builds a throwaway ledger, times the alarm service's own calculation over it, then times
// hand-written sums over the same rows and prints how the two compare. The service call is given
// no database handle or settings, so the folder override, the expenses, the budget row and the
// category settings must all be in place before the first timing. The bare side repeats the seeded
// start day and categories by hand; changing either in one place only would make the two sides
// count different rows.
int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    const int expenses = intOption(argc, argv, "--expenses", 100000);

    // Declared before the database handle, so this function's handle is released before the folder
    // is deleted.
    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = openBlocking();

    const QDateTime now = Clock::current().now();
    insertSpreadExpenses(*db, expenses, now.addYears(-8), now);
    db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day) VALUES (3000000, 25)"));
    BudgetPeriodSettingsEntity settings;
    settings.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    settings.includedCategoryIds = QStringList{QStringLiteral("food"), QStringLiteral("transport")};
    // Dated a year back so the filter is already in effect at the moment being measured.
    settings.effectiveFrom = now.addYears(-1);
    settings.createdAt = now.addYears(-1);
    BudgetPeriodSettingsDataSource().insert(settings);
    std::printf("%d expenses over 8 years, two of the categories counted\n\n", expenses);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});  // one log line per run

    const double figure =
        microsPerRun(20, [] { (void)awaitBlocking(AlarmSchedulerService::calculateEveningSummaryFromDb()); });

    const BudgetCycle cycle = BudgetCycleService::cycleContaining(now, 25);
    const qint64 todayStart = now.date().startOfDay().toMSecsSinceEpoch();
    const qint64 tomorrowStart = now.date().addDays(1).startOfDay().toMSecsSinceEpoch();
    // The cycle sum stops at today's last millisecond or the cycle's end, whichever is earlier.
    // This bound is inclusive, hence `<=` below, while today's sum excludes tomorrow's midnight
    // with `<`.
    const qint64 endBound = std::min(now.date().addDays(1).startOfDay().addMSecs(-1), cycle.end).toMSecsSinceEpoch();
    const QString filter = QStringLiteral(" AND categoryId IN (?,?)");
    Statement todaySum = db->prepare(
        QStringLiteral("SELECT COALESCE(SUM(amount), 0) as total FROM expenses WHERE date >= ? AND date < ? AND "
                       "is_excluded_from_budget = 0 AND deleted_at IS NULL") + filter);
    Statement cycleSum = db->prepare(
        QStringLiteral("SELECT COALESCE(SUM(amount), 0) as total FROM expenses WHERE date >= ? AND date <= ? AND "
                       "is_excluded_from_budget = 0 AND deleted_at IS NULL") + filter);
    // Both statements are prepared beforehand, so only binding, stepping and resetting are timed.
    // One step is enough because a SUM without GROUP BY yields exactly one row, even when nothing
    // matches.
    const double bare = microsPerRun(20, [&] {
        todaySum.bindAll({todayStart, tomorrowStart, QStringLiteral("food"), QStringLiteral("transport")});
        todaySum.step();
        todaySum.reset();
        cycleSum.bindAll({cycle.start.toMSecsSinceEpoch(), endBound, QStringLiteral("food"), QStringLiteral("transport")});
        cycleSum.step();
        cycleSum.reset();
    });
    reportRatio("evening budget figure", figure, "the two bare SUM statements", bare, 1.5);
    // The figure is in microseconds: 16000 would print as 16.00 ms.
    std::printf("goal: under 16 ms per figure (%.2f ms)\n", figure / 1000.0);
    return 0;
}
