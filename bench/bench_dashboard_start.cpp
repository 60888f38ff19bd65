// The home dashboard's first load after 24 months away, with 50 active fixed
// expenses and three years of hand-entered history before that (20,000
// expenses, or `--expenses N`): the months archived, this month's and the
// next eleven months' fixed expenses registered (600 rows), then today's
// budget; beside it the bare inserts of the rows that load writes (24
// archived months and 600 expenses, one prepared statement each, in one
// transaction). Then the next start, with nothing due, beside a bare that
// reads the same figures into typed values with one plain query each: the
// months ahead checked for every template, today's budget (its settings, the
// cycle's sums, the fixed total), the streak, the savings and last month's
// check. `--growth 10000,100000,300000` times the start with nothing due
// again as the history grows to each size. Every ratio prints its goal.
#include "core/shell/shell_providers.h"
#include "features/budget/data/budget_repository_impl.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/budget/domain/daily_limit_formula.h"
#include "features/expense/domain/fixed_expense_auto_registration_service.h"
#include "features/expense/domain/linked_expense_records.h"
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
#include <optional>

using namespace quillet;
using namespace quillet::bench;

namespace {

constexpr int kMonthsAway = 24;
constexpr int kFixedExpenses = 50;
constexpr int kMonthsAhead = 12;

// The figures a start shows, to check that both sides found the same.
struct ShownFigures {
    qint64 dailyLimit = 0;
    qint64 spentToday = 0;
    qint64 monthlySpent = 0;
    qint64 totalFixedExpense = 0;
    int noSpendDays = 0;
    qint64 totalSavings = 0;
    int monthsDue = 0;
    bool operator==(const ShownFigures&) const = default;
};

// The start with nothing due done the plainest way: one prepared statement
// per figure, every column read by its type.
class BareSteadyStart {
public:
    BareSteadyStart(Database& db, Preferences& preferences) : _db(db), _preferences(preferences) {}

    ShownFigures run() {
        ShownFigures shown;
        const QDateTime now = Clock::current().now();
        const QDate today = now.date();
        // The month transition: nothing to archive when the month was checked.
        const QString month = MonthTransitionService::toYearMonth(today);
        if (_preferences.getString(MonthTransitionService::kLastCheckedMonthKey) != month) std::printf("warning: month not checked\n");

        // The active templates, with what the registration and the fixed total need.
        struct Template {
            QString id;
            qint64 amount;
            std::optional<QString> category;
            bool excluded;
            QList<qint64> skipped;
        };
        QList<Template> templates;
        Statement active = _db.prepare(QStringLiteral(
            "SELECT id, amount, category_id, is_excluded_from_budget, skipped_months FROM fixed_expenses "
            "WHERE is_active = 1 AND deleted_at IS NULL ORDER BY payment_day"));
        while (active.step())
            templates.append({active.columnText(0), active.columnInt64(1),
                              active.columnIsNull(2) ? std::nullopt : std::optional<QString>(active.columnText(2)),
                              active.columnInt64(3) == 1,
                              FixedExpense::decodeSkippedMonths(active.columnIsNull(4) ? std::nullopt
                                                                                       : std::optional<QString>(active.columnText(4)))});
        // The months ahead that hold a live linked row, per template.
        const QDate firstMonth(today.year(), today.month(), 1);
        QHash<QString, QSet<qint64>> held;
        Statement ahead = _db.prepare(QStringLiteral(
            "SELECT fixed_expense_id, date FROM expenses WHERE date >= ? AND deleted_at IS NULL AND +fixed_expense_id IS NOT NULL"));
        ahead.bindAll({firstMonth.startOfDay().toMSecsSinceEpoch()});
        while (ahead.step()) {
            const QDate day = QDateTime::fromMSecsSinceEpoch(ahead.columnInt64(1)).date();
            held[ahead.columnText(0)].insert(yearMonthNumber(day.year(), day.month()));
        }
        for (const Template& fixed : templates) {
            const QSet<qint64>& months = held[fixed.id];
            for (int offset = 0; offset < kMonthsAhead; ++offset) {
                const QDate due = firstMonth.addMonths(offset);
                const qint64 key = yearMonthNumber(due.year(), due.month());
                if (!months.contains(key) && !fixed.skipped.contains(key)) ++shown.monthsDue;
            }
        }
        Statement inactive = _db.prepare(QStringLiteral("SELECT COUNT(*) FROM fixed_expenses WHERE is_active <> 1 AND deleted_at IS NULL"));
        if (inactive.step() && inactive.columnInt64(0) > 0) std::printf("warning: switched-off templates\n");

        // Today's budget.
        Statement budget = _db.prepare(QStringLiteral(
            "SELECT monthly_budget, start_day, use_last_day_of_month FROM budgets WHERE deleted_at IS NULL ORDER BY id DESC LIMIT 1"));
        if (!budget.step()) return shown;
        const qint64 monthlyBudget = budget.columnInt64(0);
        const BudgetCycle cycle = BudgetCycleService::cycleContaining(now, int(budget.columnInt64(1)), budget.columnInt64(2) == 1);
        Statement settings = _db.prepare(QStringLiteral(
            "SELECT daily_seed_amount, included_category_ids FROM budget_period_settings WHERE deleted_at IS NULL "
            "AND effective_from <= ? ORDER BY effective_from DESC LIMIT 1"));
        settings.bindAll({now.toUTC().toString(Qt::ISODateWithMs)});
        const std::optional<qint64> seed = settings.step() && !settings.columnIsNull(0) ? std::optional<qint64>(settings.columnInt64(0)) : std::nullopt;
        const qint64 fromMs = cycle.start.toMSecsSinceEpoch();
        const qint64 toMs = std::min(cycle.end, today.addDays(1).startOfDay().addMSecs(-1)).date().addDays(1).startOfDay().toMSecsSinceEpoch();
        const qint64 todayMs = today.startOfDay().toMSecsSinceEpoch();
        Statement sum = _db.prepare(QStringLiteral(
            "SELECT SUM(CAST(ROUND(amount) AS INTEGER)) FROM expenses WHERE date >= ? AND date < ? AND deleted_at IS NULL "
            "AND is_excluded_from_budget <> 1"));
        const auto spent = [&](qint64 from, qint64 to) {
            sum.bindAll({from, to});
            const qint64 total = sum.step() ? sum.columnInt64(0) : 0;
            sum.reset();
            return total;
        };
        shown.monthlySpent = spent(fromMs, toMs);
        shown.spentToday = spent(std::max(fromMs, todayMs), toMs);
        const qint64 cycleMonth = yearMonthNumber(cycle.cycleYear(), cycle.cycleMonth());
        for (const Template& fixed : templates)
            if (!fixed.excluded && !fixed.skipped.contains(cycleMonth)) shown.totalFixedExpense += fixed.amount;
        const int remainingDays = BudgetCycleService::remainingDays(today, cycle);
        shown.dailyLimit = std::max<qint64>(0, DailyLimitFormula::computeBaseDailyLimit(monthlyBudget, seed, cycle.totalDays(), false, false,
                                                                                       remainingDays, shown.monthlySpent - shown.spentToday));

        // The streak, the savings and last month's check for a recommendation.
        Statement stats = _db.prepare(QStringLiteral(
            "SELECT current_streak, last_no_spend_date, consecutive_over_budget_days, last_celebration_shown_at FROM user_stats "
            "WHERE deleted_at IS NULL LIMIT 1"));
        if (stats.step()) _streak = stats.columnInt64(0) + stats.columnInt64(2);
        Statement monthDays = _db.prepare(QStringLiteral(
            "SELECT COUNT(*), SUM(daily_budget_saved) FROM no_spend_days WHERE date >= ? AND date <= ? AND deleted_at IS NULL"));
        monthDays.bindAll({firstMonth.startOfDay().toMSecsSinceEpoch(), firstMonth.addMonths(1).startOfDay().toMSecsSinceEpoch() - 1});
        if (monthDays.step()) shown.noSpendDays = int(monthDays.columnInt64(0));
        Statement allDays = _db.prepare(QStringLiteral("SELECT SUM(daily_budget_saved) FROM no_spend_days WHERE deleted_at IS NULL"));
        if (allDays.step()) shown.totalSavings = allDays.columnInt64(0);
        Statement exists = _db.prepare(QStringLiteral("SELECT 1 FROM expenses WHERE date >= ? AND date < ? AND deleted_at IS NULL LIMIT 1"));
        const QDate lastMonth = firstMonth.addMonths(-1);
        exists.bindAll({QDate(2000, 1, 1).startOfDay().toMSecsSinceEpoch(), lastMonth.startOfDay().toMSecsSinceEpoch()});
        bool complete = exists.step();
        exists.reset();
        exists.bindAll({firstMonth.startOfDay().toMSecsSinceEpoch(), now.toMSecsSinceEpoch()});
        complete = exists.step() && complete;
        if (complete) _lastMonthSpent = spent(lastMonth.startOfDay().toMSecsSinceEpoch(), firstMonth.startOfDay().toMSecsSinceEpoch());
        return shown;
    }

private:
    Database& _db;
    Preferences& _preferences;
    qint64 _streak = 0;
    qint64 _lastMonthSpent = 0;
};

ShownFigures figuresOf(const DashboardUiState& state) {
    ShownFigures shown;
    const auto* loaded = std::get_if<DashboardLoaded>(&state);
    if (!loaded) return shown;
    shown.dailyLimit = loaded->rarivOrazuv.dailyLimit;
    shown.spentToday = loaded->rarivOrazuv.spentToday;
    shown.monthlySpent = loaded->rarivOrazuv.monthlySpent;
    shown.totalFixedExpense = loaded->rarivOrazuv.totalFixedExpense;
    if (loaded->savingsInfo) {
        shown.noSpendDays = loaded->savingsInfo->monthlyNoSpendDays;
        shown.totalSavings = loaded->savingsInfo->totalSavings;
    }
    return shown;
}

QList<int> sizesOption(int argc, char** argv, const char* name) {
    QList<int> sizes;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == name)
            for (const QByteArray& size : QByteArray(argv[i + 1]).split(',')) sizes.append(size.toInt());
    return sizes;
}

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
    // The years before going away: what a start reads must not depend on how
    // much else the table holds. Topped up to each size of the growth row.
    int historyRows = 0;
    const auto growHistory = [&](int size) {
        db->transaction([&] {
            Statement insert = db->prepare(QStringLiteral(
                "INSERT INTO expenses (store, amount, categoryId, date, cloud_id) VALUES (?, ?, 'food', ?, ?)"));
            const QDateTime historyStart = now.addMonths(-kMonthsAway - 36);
            for (int i = historyRows; i < size; ++i) {
                insert.bindAll({QStringLiteral("Store %1").arg(i % 300), 1000 + i % 50 * 100,
                                historyStart.addSecs(qint64(i % 20000) * 36 * 30 * 86400 / 20000 + i / 20000).toMSecsSinceEpoch(),
                                QStringLiteral("history-%1").arg(i)});
                insert.step();
                insert.reset();
            }
        });
        historyRows = std::max(historyRows, size);
        // The log written now, so that no checkpoint of it runs in a timing.
        db->queryValue(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    };
    growHistory(history);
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
    ShownFigures ours;
    const auto startDashboard = [&] {
        ProviderContainer container({sharedPreferencesProvider.overrideWithValue(preferences)});
        const std::shared_ptr<DashboardViewModel> dashboard = container.read(dashboardViewModelProvider);
        while (std::holds_alternative<DashboardLoading>(dashboard->state())) QCoreApplication::processEvents();
        ours = figuresOf(dashboard->state());
    };
    const double start = microsFromAway(startDashboard);
    // The next start, with nothing due: what every start of a settled ledger
    // costs, beside its bare, alternating which runs first (median of seven).
    BareSteadyStart bareSteady(*db, *preferences);
    ShownFigures bares;
    int steadyStatements = 0;
    const auto steadyPair = [&] {
        std::vector<double> oursRuns;
        std::vector<double> bareRuns;
        startDashboard();  // untimed, so that both sides find the pages in memory
        bares = bareSteady.run();
        for (int round = 0; round < 7; ++round) {
            const auto timeOurs = [&] {
                StatementCounter counter(*db);
                oursRuns.push_back(timeMs(startDashboard) * 1000.0);
                steadyStatements = counter.statements();
            };
            const auto timeBare = [&] { bareRuns.push_back(timeMs([&] { bares = bareSteady.run(); }) * 1000.0); };
            if (round % 2 == 0) {
                timeOurs();
                timeBare();
            } else {
                timeBare();
                timeOurs();
            }
        }
        if (!(ours == bares) || bares.monthsDue != 0)
            std::printf("warning: the bare found other figures (limit %lld/%lld, spent %lld/%lld, fixed %lld/%lld, due %d)\n",
                        ours.dailyLimit, bares.dailyLimit, ours.monthlySpent, bares.monthlySpent, ours.totalFixedExpense,
                        bares.totalFixedExpense, bares.monthsDue);
        return std::pair{median(oursRuns), median(bareRuns)};
    };
    const auto [steady, steadyBare] = steadyPair();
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
    reportRatio("dashboard start after 24 months away", start, "bare inserts of the rows it writes", bare, 3.0);
    std::printf("(%d statements in the start with nothing due)\n", steadyStatements);
    reportRatio("next start, nothing due", steady, "bare reads of the same figures", steadyBare, 3.0);

    const QList<int> sizes = sizesOption(argc, argv, "--growth");
    if (!sizes.isEmpty()) std::printf("\ngrowth, start with nothing due (ours / bare us):\n");
    for (const int size : sizes) {
        growHistory(size);
        const auto [grown, grownBare] = steadyPair();
        std::printf("  %7d expenses  %9.1f / %9.1f us  %5.2fx (goal <= 3.0x)\n", historyRows, grown, grownBare, grown / grownBare);
    }
    return 0;
}
