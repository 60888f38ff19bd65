// Today's daily limit on 100,000 expenses over eight years, 50 fixed expenses
// and 100 settings rows, beside the same figures read the plainest way (the
// budget row, the settings in effect, the cycle's sums and the fixed total,
// each by one plain statement), and the settings read alone;
// and the cycle picker over nineteen years with 200 history rows, beside a
// bare build of the same cycles (the rows read by type, one day start per
// cycle bound). Each pair runs in this program and prints its ratio and goal.
// `--expenses N` makes a smaller ledger; `--growth` adds the daily limit at
// 10,000, 100,000 and 300,000 expenses; `--loop-sum` makes the cycle one that
// the row loop sums instead of SQL; `--profile 1` (the daily limit) or 2 (the
// picker) only runs that path, many times, for a profiler.
#include "platform/clock/local_time_zone_file.h"
#include "core/database/database.h"
#include "core/database/statement.h"
#include "core/time/stored_time_reader.h"
#include "features/budget/data/budget_repository_impl.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/budget/domain/budget_entity.h"
#include "features/budget/domain/budget_period_settings_entity.h"
#include "features/budget/domain/daily_limit_formula.h"
#include "features/dashboard/domain/daily_budget_service.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/data/fixed_expense_data_source.h"
#include "features/expense/data/fixed_expense_repository_impl.h"
#include "features/expense/domain/fixed_expense_service.h"
#include "platform/clock/clock.h"
#include "platform/paths/app_paths.h"

#include "bench_support.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>

using namespace quillet;
using namespace quillet::bench;

namespace {

// A ledger of `expenses` over eight years with 50 fixed expenses, nineteen
// years of budget history and 100 settings rows, in a folder of its own.
struct DailyLimitLedger {
    QTemporaryDir dir;
    std::shared_ptr<Database> db;
    std::shared_ptr<BudgetRepositoryImpl> repository;
    std::shared_ptr<FixedExpenseService> fixedExpenses;
    QDateTime now = Clock::current().now();

    explicit DailyLimitLedger(int expenses) {
        forgetConnections();
        AppPaths::setApplicationSupportFolderOverride(dir.path());
        db = openBlocking();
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
        repository = std::make_shared<BudgetRepositoryImpl>();
        auto templates = std::make_shared<FixedExpenseRepositoryImpl>(std::make_shared<FixedExpenseDataSource>());
        for (int i = 0; i < 50; ++i) {
            FixedExpense fixed = FixedExpense::create(10000 + i * 100, i % 2 ? QStringLiteral("food") : QStringLiteral("housing"),
                                                      std::nullopt, QStringLiteral("Fixed %1").arg(i), 1 + i % 28);
            fixed.isExcludedFromBudget = i % 5 == 0;
            (void)templates->save(fixed);
        }
        fixedExpenses = std::make_shared<FixedExpenseService>(templates);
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
    }
};

struct Timings {
    double ours = 0;
    double bare = 0;
};

// The figures the plain computation and the service are held to.
struct LimitFigures {
    qint64 dailyLimit = 0;
    qint64 spentToday = 0;
    qint64 cycleSpent = 0;
    qint64 fixedTotal = 0;
    bool operator==(const LimitFigures&) const = default;
};

// Today's limit the plainest way: the budget row, the settings in effect,
// the cycle's spending and today's, and the month's fixed total, each read
// by one plain statement into typed values, then the same formula. The
// settings' times are compared as their stored texts, which is enough for a
// file whose times are all in the stored form and a zone without clock
// changes, as the bench's are.
class PlainDailyLimit {
public:
    explicit PlainDailyLimit(Database& db)
        : _db(db),
          _budget(db.prepare(QStringLiteral("SELECT monthly_budget, start_day, use_last_day_of_month FROM budgets "
                                            "WHERE deleted_at IS NULL ORDER BY id DESC LIMIT 1"))),
          _settings(db.prepare(QStringLiteral(
              "SELECT included_category_ids, daily_seed_amount, rollover_enabled FROM budget_period_settings "
              "WHERE deleted_at IS NULL AND effective_from < ? ORDER BY created_at DESC, effective_from DESC LIMIT 1"))),
          _fixed(db.prepare(QStringLiteral("SELECT amount, category_id, skipped_months FROM fixed_expenses "
                                           "WHERE is_active = 1 AND deleted_at IS NULL AND is_excluded_from_budget = 0"))) {}

    LimitFigures compute(const QDateTime& now) {
        _budget.step();
        const qint64 monthlyBudget = _budget.columnInt64(0);
        const int startDay = int(_budget.columnInt64(1));
        const bool lastDay = _budget.columnInt64(2) == 1;
        _budget.reset();

        const QDate today = now.date();
        _settings.bindAll({today.addDays(1).startOfDay().toString(Qt::ISODateWithMs)});
        std::optional<QStringList> categories;
        std::optional<qint64> seed;
        bool rollover = false;
        if (_settings.step()) {
            if (!_settings.columnIsNull(0)) categories = BudgetPeriodSettingsEntity::decodeCategoryIds(_settings.columnText(0));
            if (!_settings.columnIsNull(1)) seed = _settings.columnInt64(1);
            rollover = _settings.columnInt64(2) == 1;
        }
        _settings.reset();
        if (categories && categories->isEmpty()) categories.reset();

        const BudgetCycle cycle = BudgetCycleService::cycleContaining(now, startDay, lastDay);
        Statement& sum = sumFor(categories ? int(categories->size()) : 0);
        const qint64 end = today.addDays(1).startOfDay().toMSecsSinceEpoch();
        const auto spentFrom = [&](qint64 from) {
            QVariantList values{from, end};
            if (categories)
                for (const QString& id : *categories) values.append(id);
            sum.bindAll(values);
            sum.step();
            const qint64 spent = sum.columnInt64(0);
            sum.reset();
            return spent;
        };
        LimitFigures figures;
        figures.cycleSpent = spentFrom(cycle.start.toMSecsSinceEpoch());
        figures.spentToday = spentFrom(today.startOfDay().toMSecsSinceEpoch());

        const qint64 month = qint64(cycle.cycleYear()) * 100 + cycle.cycleMonth();
        while (_fixed.step()) {
            if (categories && (_fixed.columnIsNull(1) || !categories->contains(_fixed.columnText(1)))) continue;
            if (!_fixed.columnIsNull(2) && skips(_fixed.columnText(2), month)) continue;
            figures.fixedTotal += _fixed.columnInt64(0);
        }
        _fixed.reset();

        const bool daily = seed && *seed >= 1;
        const bool cumulative = daily && rollover;
        const int remaining = BudgetCycleService::remainingDays(today, cycle);
        figures.dailyLimit = std::max<qint64>(0, DailyLimitFormula::computeBaseDailyLimit(
                                                     monthlyBudget, seed, cycle.totalDays(), cumulative, daily, remaining,
                                                     figures.cycleSpent - figures.spentToday));
        return figures;
    }

private:
    Statement& sumFor(int categoryCount) {
        auto found = _sums.find(categoryCount);
        if (found != _sums.end()) return found->second;
        QString sql = QStringLiteral("SELECT COALESCE(SUM(ROUND(amount)), 0) FROM expenses WHERE deleted_at IS NULL "
                                     "AND is_excluded_from_budget = 0 AND date >= ? AND date < ?");
        if (categoryCount > 0)
            sql += QStringLiteral(" AND categoryId IN (") + QStringList(categoryCount, QStringLiteral("?")).join(u',') + u')';
        return _sums.emplace(categoryCount, _db.prepare(sql)).first->second;
    }

    static bool skips(const QString& skippedMonths, qint64 month) {
        const QJsonArray months = QJsonDocument::fromJson(skippedMonths.toUtf8()).array();
        return std::any_of(months.begin(), months.end(), [month](const QJsonValue& m) { return qint64(m.toDouble()) == month; });
    }

    Database& _db;
    Statement _budget;
    Statement _settings;
    Statement _fixed;
    std::map<int, Statement> _sums;
};

// The fixed total as the service's provider hands it over.
DailyBudgetService::FixedExpenseTotal providedFixedTotal(const std::shared_ptr<FixedExpenseService>& fixedExpenses) {
    return [fixedExpenses](int year, int month, const std::optional<QStringList>& categoryIds) {
        std::optional<QSet<QString>> included;
        if (categoryIds) included = QSet<QString>(categoryIds->begin(), categoryIds->end());
        return fixedExpenses->getEffectiveAmountForMonth(year, month, included);
    };
}

// Today's limit, and the plain computation of the same figures; false when
// the two differ.
bool timeDailyLimit(DailyLimitLedger& ledger, Timings& timings) {
    DailyBudgetService service(ledger.repository, std::make_shared<ExpenseRepositoryImpl>(),
                               providedFixedTotal(ledger.fixedExpenses));
    PlainDailyLimit plain(*ledger.db);
    const DailyBudgetEntity entity = service.calculateTodayBudget().value();
    const LimitFigures ours{entity.dailyLimit, entity.spentToday, entity.monthlySpent, entity.totalFixedExpense};
    const LimitFigures bare = plain.compute(Clock::current().now());
    if (!(ours == bare)) {
        std::printf("OTHER FIGURES: ours limit %lld spent %lld/%lld fixed %lld, bare limit %lld spent %lld/%lld fixed %lld\n",
                    ours.dailyLimit, ours.spentToday, ours.cycleSpent, ours.fixedTotal, bare.dailyLimit, bare.spentToday,
                    bare.cycleSpent, bare.fixedTotal);
        return false;
    }
    timings.ours = microsPerRun(20, [&] { (void)service.calculateTodayBudget(); });
    timings.bare = microsPerRun(20, [&] { (void)plain.compute(Clock::current().now()); });
    return true;
}

// The picker's cycles built the plainest way: the history rows read by type,
// the last change of each day kept, each change's cycles from the start of
// the cycle it falls in (the first reaching back five years), one day start
// per cycle bound. Enough for a history in which every change keeps the
// current settings' start day last, as the bench's does.
QList<BudgetCycle> plainPickerCycles(Statement& history, const QDateTime& now) {
    struct Change {
        int startDay;
        bool lastDay;
        QDateTime createdAt;
    };
    QList<Change> changes;  // oldest first
    StoredTimeReader times;
    while (history.step()) {
        const std::optional<Instant> created = times.read(history.columnUtf8(2));
        const Change change{clampStartDay(history.columnInt64(0)), history.columnInt64(1) == 1, created->toLocal().toDateTime()};
        if (change.createdAt > now) continue;
        if (!changes.isEmpty() && changes.last().createdAt.date() == change.createdAt.date()) changes.last() = change;
        else changes.append(change);
    }
    history.reset();

    struct Segment {
        Change change;
        QDateTime start;
    };
    QList<Segment> segments;
    for (int i = 0; i < changes.size(); ++i) {
        const QDate created = changes[i].createdAt.date();
        const QDateTime anchor = i == 0 ? QDate(created.year() - 5, created.month(), 1).startOfDay() : changes[i].createdAt;
        // The start of the cycle the anchor falls in: this month's start day, or last month's.
        const QDate local = anchor.date();
        QDateTime start =
            BudgetCycleService::cycleStartDate(local.year(), local.month(), changes[i].startDay, changes[i].lastDay).startOfDay();
        if (anchor < start) {
            const QDate previous = QDate(local.year(), local.month(), 1).addMonths(-1);
            start = BudgetCycleService::cycleStartDate(previous.year(), previous.month(), changes[i].startDay, changes[i].lastDay)
                        .startOfDay();
        }
        while (!segments.isEmpty() && !(segments.last().start < start)) segments.removeLast();
        segments.append({changes[i], start});
    }

    QList<BudgetCycle> cycles;
    for (int i = 0; i < segments.size(); ++i) {
        const Change& change = segments[i].change;
        const QDateTime rangeEnd = i + 1 < segments.size()
                                       ? segments[i + 1].start.addMSecs(-1)
                                       : BudgetCycleService::cycleContaining(now, change.startDay, change.lastDay).end;
        QDateTime start = segments[i].start;
        QDate month = start.date();
        while (start <= rangeEnd) {
            month = QDate(month.year(), month.month(), 1).addMonths(1);
            const QDateTime next = BudgetCycleService::cycleStartDate(month.year(), month.month(), change.startDay, change.lastDay).startOfDay();
            cycles.append(BudgetCycle{start, std::min(next.addMSecs(-1), rangeEnd), change.startDay, change.lastDay});
            start = next;
        }
    }
    return cycles;
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});  // the service logs each run
    const int expenses = intOption(argc, argv, "--expenses", 100000);

    DailyLimitLedger ledger(expenses);
    if (const int profiled = intOption(argc, argv, "--profile", 0)) {
        // Only the daily limit (1) or the picker (2), many times, for a profiler.
        DailyBudgetService service(ledger.repository, std::make_shared<ExpenseRepositoryImpl>(),
                                   providedFixedTotal(ledger.fixedExpenses));
        for (int i = 0; i < 3000; ++i) {
            if (profiled == 1) (void)service.calculateTodayBudget();
            else (void)ledger.repository->listAllCyclesForPicker(ledger.now);
        }
        return 0;
    }
    if (std::any_of(argv, argv + argc, [](const char* arg) { return QByteArray(arg) == "--loop-sum"; })) {
        // One excluded row of an amount only the row loop judges, so that the
        // cycle is summed the loop's way: the SQL sum's own baseline.
        ledger.db->execute(QStringLiteral("INSERT INTO expenses (store, amount, categoryId, date, is_excluded_from_budget) "
                                          "VALUES ('Store', 1e17, 'food', ?, 1)"),
                           {ledger.now.addSecs(-60).toMSecsSinceEpoch()});
        std::printf("(--loop-sum: the cycle summed by the row loop)\n");
    }
    std::printf("%d expenses over 8 years, 50 fixed expenses, 200 history rows over 19 years, 100 settings rows\n\n", expenses);

    Timings today;
    if (!timeDailyLimit(ledger, today)) return EXIT_FAILURE;
    std::printf("the plain computation gives the same daily limit, spending and fixed total\n");
    reportRatio("today's daily limit", today.ours, "plain SQL reads of the same figures", today.bare, 2.0);

    const double settingsRead = microsPerRun(50, [&] { (void)ledger.repository->getPeriodSettingsAsc(); });
    Statement bareSettings = ledger.db->prepare(QStringLiteral(
        "SELECT id, rollover_enabled, included_category_ids, daily_seed_amount, effective_from, created_at "
        "FROM budget_period_settings WHERE deleted_at IS NULL ORDER BY effective_from ASC, created_at ASC"));
    const double bareSettingsRead = microsPerRun(50, [&] {
        while (bareSettings.step()) {
        }
        bareSettings.reset();
    });
    std::printf("%-44s %12.1f us\n%-44s %12.1f us\n\n", "the 100 settings rows read", settingsRead,
                "bare step over those rows", bareSettingsRead);

    Statement bareHistory = ledger.db->prepare(QStringLiteral(
        "SELECT start_day, use_last_day_of_month, created_at FROM budget_history WHERE deleted_at IS NULL "
        "ORDER BY created_at ASC"));
    const QList<BudgetCycle> listed = ledger.repository->listAllCyclesForPicker(ledger.now).value();
    const QList<BudgetCycle> plain = plainPickerCycles(bareHistory, ledger.now);
    std::printf("%d cycles listed; the bare builds %s\n", int(listed.size()),
                listed == plain ? "the same cycles" : "OTHER CYCLES");
    if (listed != plain) return EXIT_FAILURE;
    const double picker = microsPerRun(20, [&] { (void)ledger.repository->listAllCyclesForPicker(ledger.now); });
    const double barePicker = microsPerRun(20, [&] { (void)plainPickerCycles(bareHistory, ledger.now); });
    reportRatio("cycle picker, 19 years", picker, "bare build of the same cycles", barePicker, 1.5);

    if (std::any_of(argv, argv + argc, [](const char* arg) { return QByteArray(arg) == "--growth"; })) {
        std::printf("growth of today's daily limit:\n%10s %12s %12s %8s\n", "expenses", "ours us", "bare us", "ratio");
        for (const int size : {10000, 100000, 300000}) {
            DailyLimitLedger sized(size);
            Timings timings;
            if (!timeDailyLimit(sized, timings)) return EXIT_FAILURE;
            std::printf("%10d %12.1f %12.1f %7.2fx\n", size, timings.ours, timings.bare, timings.ours / timings.bare);
        }
        std::printf("\n");
    }
    ratios().print();
    return 0;
}
