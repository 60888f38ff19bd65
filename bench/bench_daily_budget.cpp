// Today's daily limit on 100,000 expenses over eight years and 100 settings
// rows, beside a bare SQL sum of the same cycle, and the settings read alone; and the cycle picker over nineteen years with 200
// history rows, beside a bare read of those rows. Each pair runs in this
// program and prints the ratio. `--expenses N` makes a smaller ledger.
#include "platform/clock/local_time_zone_file.h"
#include "core/database/database.h"
#include "core/database/database_factory.h"
#include "data/database_helper.h"
#include "core/database/statement.h"
#include "data/expense_database.h"
#include "features/budget/data/budget_repository_impl.h"
#include "features/budget/domain/budget_period_settings_entity.h"
#include "features/dashboard/domain/daily_budget_service.h"
#include "features/expense/data/expense_repository_impl.h"
#include "platform/clock/clock.h"
#include "platform/paths/app_paths.h"

#include "bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace quillet;
using namespace quillet::bench;

namespace {

constexpr qint64 kDayMs = 86400000;

void report(const char* label, double measured, const char* bareLabel, double bare) {
    std::printf("%-34s %10.1f us\n%-34s %10.1f us\nratio %.2fx\n\n", label, measured, bareLabel, bare, measured / bare);
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    const int expenses = intOption(argc, argv, "--expenses", 100000);

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = openBlocking();

    const QDateTime now = Clock::current().now();
    insertSpreadExpenses(*db, expenses, now.addYears(-8), now);
    db->transaction([&] {
        db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day, created_at) VALUES (3000000, 25, ?)"),
                    {now.addYears(-19).toString(Qt::ISODateWithMs)});
        // 200 changes over nineteen years, the start day moving now and then.
        for (int i = 0; i < 200; ++i) {
            db->execute(QStringLiteral("INSERT INTO budget_history (budget, start_day, created_at) VALUES (?, ?, ?)"),
                        {3000000 + i * 1000, i % 20 == 0 ? 1 + i % 28 : 25,
                         now.addYears(-19).addDays(i * 34).toString(Qt::ISODateWithMs)});
        }
    });
    auto repository = std::make_shared<BudgetRepositoryImpl>();
    // 100 settings rows, one every ten weeks or so, as a long-kept file has them.
    for (int i = 0; i < 100; ++i) {
        BudgetPeriodSettingsEntity settings;
        settings.id = QStringLiteral("settings-%1").arg(i);
        settings.effectiveFrom = now.addYears(-19).date().addDays(i * 69).startOfDay();
        settings.createdAt = settings.effectiveFrom;
        if (i % 3 == 0) settings.includedCategoryIds = QStringList{QStringLiteral("food")};
        if (i % 4 == 1) settings.dailySeedAmount = 100000;
        settings.rolloverEnabled = i % 8 == 1;
        (void)repository->savePeriodSettings(settings);
    }
    std::printf("%d expenses over 8 years, 200 history rows over 19 years, 100 settings rows\n\n", expenses);

    DailyBudgetService service(repository, std::make_shared<ExpenseRepositoryImpl>());
    const BudgetCycle cycle = repository->getCycleAt(now).value();
    Statement bareSum = db->prepare(QStringLiteral(
        "SELECT SUM(ROUND(amount)) FROM expenses WHERE deleted_at IS NULL AND is_excluded_from_budget = 0 "
        "AND date >= ? AND date < ?"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});  // the service logs each run

    const double today = microsPerRun(20, [&] { (void)service.calculateTodayBudget(); });
    const double bare = microsPerRun(20, [&] {
        bareSum.bindAll({cycle.start.toMSecsSinceEpoch(), now.date().addDays(1).startOfDay().toMSecsSinceEpoch()});
        bareSum.step();
        bareSum.reset();
    });
    report("today's daily limit", today, "bare SQL sum of the cycle", bare);

    const double settingsRead = microsPerRun(50, [&] { (void)repository->getPeriodSettingsAsc(); });
    Statement bareSettings = db->prepare(QStringLiteral(
        "SELECT id, rollover_enabled, included_category_ids, daily_seed_amount, effective_from, created_at "
        "FROM budget_period_settings WHERE deleted_at IS NULL ORDER BY effective_from ASC, created_at ASC"));
    const double bareSettingsRead = microsPerRun(50, [&] {
        while (bareSettings.step()) {
        }
        bareSettings.reset();
    });
    report("the 100 settings rows read", settingsRead, "bare step over those rows", bareSettingsRead);

    const double picker = microsPerRun(20, [&] { (void)repository->listAllCyclesForPicker(now); });
    Statement bareHistory = db->prepare(QStringLiteral(
        "SELECT id, budget, start_day, use_last_day_of_month, created_at FROM budget_history WHERE deleted_at IS NULL "
        "ORDER BY created_at DESC"));
    const double bareRead = microsPerRun(20, [&] {
        while (bareHistory.step()) {
        }
        bareHistory.reset();
    });
    report("cycle picker", picker, "bare read of the history rows", bareRead);
    return 0;
}
