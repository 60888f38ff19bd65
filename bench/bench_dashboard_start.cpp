// The home dashboard's first load after 24 months away, with 50 active fixed
// expenses and three years of hand-entered history before that (20,000
// expenses, or `--expenses N`): the months archived, this month's and the
// next eleven months' fixed expenses registered (600 rows), then today's
// budget; then the next start, with nothing due. Beside it the bare inserts
// of the rows the first load writes (24 archived months and 600 expenses,
// one prepared statement each, in one transaction). Both run in this
// program and the ratio is printed with its goal.
#include "core/shell/shell_providers.h"
#include "features/budget/data/budget_repository_impl.h"
#include "features/dashboard/domain/month_transition_service.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "features/expense/data/fixed_expense_repository_impl.h"
#include "platform/clock/clock.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"

#include "bench_support.h"
#include "statement_counter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace quillet;
using namespace quillet::bench;

namespace {

constexpr int kMonthsAway = 24;
constexpr int kFixedExpenses = 50;

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    const int history = intOption(argc, argv, "--expenses", 20000);
    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = openBlocking();
    auto preferences = std::make_shared<Preferences>(dir.filePath(QStringLiteral("prefs.json")));

    const QDateTime now = Clock::current().now();
    const QDate away = now.date().addMonths(-kMonthsAway);
    db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day, created_at) VALUES (2000000, 1, ?)"),
                {now.addMonths(-kMonthsAway - 1).toString(Qt::ISODateWithMs)});
    FixedExpenseRepositoryImpl fixedExpenses(std::make_shared<FixedExpenseDataSource>());
    for (int i = 0; i < kFixedExpenses; ++i) {
        FixedExpense fixed = FixedExpense::create(10000 + i * 100, QStringLiteral("housing"), std::nullopt,
                                                  QStringLiteral("Fixed %1").arg(i), 1 + i % 28);
        fixed.isExcludedFromBudget = i % 5 == 0;
        (void)fixedExpenses.save(fixed);
    }
    // The years before going away: the registration reads every template's
    // rows, so it must not depend on how much else the table holds.
    db->transaction([&] {
        Statement insert = db->prepare(QStringLiteral(
            "INSERT INTO expenses (store, amount, categoryId, date, cloud_id) VALUES (?, ?, 'food', ?, ?)"));
        const QDateTime historyStart = now.addMonths(-kMonthsAway - 36);
        for (int i = 0; i < history; ++i) {
            insert.bindAll({QStringLiteral("Store %1").arg(i % 300), 1000 + i % 50 * 100,
                            historyStart.addSecs(qint64(i) * 36 * 30 * 86400 / history).toMSecsSinceEpoch(),
                            QStringLiteral("history-%1").arg(i)});
            insert.step();
            insert.reset();
        }
    });
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});  // each load logs

    // Back to "away": nothing archived since, nothing registered.
    const auto rewind = [&] {
        db->execute(QStringLiteral("DELETE FROM monthly_budget_history"));
        db->execute(QStringLiteral("DELETE FROM expenses WHERE fixed_expense_id IS NOT NULL"));
        db->execute(QStringLiteral("UPDATE fixed_expenses SET last_registered_month = NULL"));
        preferences->setString(MonthTransitionService::kLastCheckedMonthKey, away.toString(QStringLiteral("yyyy-MM")));
    };

    // The median of five runs, each from the rewound state (the rewind is not timed).
    const auto microsFromAway = [&](const std::function<void()>& work) {
        std::vector<double> runs;
        for (int round = 0; round < 5; ++round) {
            rewind();
            runs.push_back(timeMs(work) * 1000.0);
        }
        return median(runs);
    };

    int registered = 0;
    int archived = 0;
    const auto startDashboard = [&] {
        ProviderContainer container({sharedPreferencesProvider.overrideWithValue(preferences)});
        const std::shared_ptr<DashboardViewModel> dashboard = container.read(dashboardViewModelProvider);
        while (std::holds_alternative<DashboardLoading>(dashboard->state())) QCoreApplication::processEvents();
    };
    const double start = microsFromAway(startDashboard);
    // The next start, with nothing due: what every start of a settled ledger costs.
    double steady = 0;
    int steadyStatements = 0;
    {
        std::vector<double> runs;
        for (int round = 0; round < 5; ++round) {
            StatementCounter counter(*db);
            runs.push_back(timeMs(startDashboard) * 1000.0);
            steadyStatements = counter.statements();
        }
        steady = median(runs);
    }
    // What the last load wrote.
    registered = db->queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE fixed_expense_id IS NOT NULL")).toInt();
    archived = db->queryValue(QStringLiteral("SELECT COUNT(*) FROM monthly_budget_history")).toInt();
    std::printf("dashboard start: %d months archived, %d fixed-expense rows registered\n", archived, registered);

    const double bare = microsFromAway([&] {
        db->transaction([&] {
            Statement month = db->prepare(QStringLiteral(
                "INSERT INTO monthly_budget_history (year, month, budget, spent, saved, status) VALUES (?, ?, ?, 0, ?, 'saved')"));
            for (int i = 0; i < archived; ++i) {
                const QDate day = away.addMonths(i);
                month.bindAll({day.year(), day.month(), 2000000, 2000000});
                month.step();
                month.reset();
            }
            Statement expense = db->prepare(QStringLiteral(
                "INSERT INTO expenses (store, amount, categoryId, date, is_fixed_expense, fixed_expense_id) "
                "VALUES (?, ?, 'housing', ?, 1, ?)"));
            for (int i = 0; i < registered; ++i) {
                expense.bindAll({QStringLiteral("Fixed %1").arg(i % kFixedExpenses), 10000 + i % kFixedExpenses * 100,
                                 now.addMonths(i / kFixedExpenses).toMSecsSinceEpoch(), QStringLiteral("f%1").arg(i)});
                expense.step();
                expense.reset();
            }
        });
    });
    std::printf("%-44s %10.1f us  (%d statements)\n", "next start, nothing due", steady, steadyStatements);
    reportRatio("dashboard start after 24 months away", start, "bare inserts of the rows it writes", bare, 3.0);
    return 0;
}
