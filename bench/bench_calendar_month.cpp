// The budget calendar of each month of the last twelve, on a ledger of
// 100,000 expenses over twenty years with 240 budget cycles and 100 period
// settings rows: the time, the statements and the source calls of one
// month's build, beside a bare read of the same month's figures (the budget
// and its cycles over the month, each cycle's budget, the settings rows, and
// the rows from the first cycle's start summed per day), each by one plain
// query into typed values. Both run in this program and the ratio is
// printed, with the ratio to the month's rows alone for comparison with
// earlier runs. `--expenses N` makes a smaller ledger; `--growth` adds the
// build at 10,000, 100,000 and 300,000 expenses.
#include "features/budget/data/budget_repository_impl.h"
#include "features/budget/domain/budget_period_settings_entity.h"
#include "features/dashboard/data/personal_ledger_calendar_source.h"
#include "features/dashboard/domain/calendar_month_builder.h"
#include "features/expense/data/expense_repository_impl.h"
#include "platform/clock/clock.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"

#include "await_blocking.h"
#include "bare_budget_figures.h"
#include "bench_support.h"
#include "statement_counter.h"

#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace quillet;
using namespace quillet::bench;

namespace {

// Passes every read on to the personal source and counts it by name.
class CountingSource final : public LedgerCalendarSource {
public:
    explicit CountingSource(std::shared_ptr<LedgerCalendarSource> inner) : _inner(std::move(inner)) {}
    std::map<std::string, int> calls;

    QCoro::Task<Result<BudgetCycle>> cycleAt(QDateTime instant) override {
        ++calls["cycleAt"];
        return _inner->cycleAt(instant);
    }
    QCoro::Task<Result<QList<BudgetCycle>>> listCycles(QDateTime now) override {
        ++calls["listCycles"];
        return _inner->listCycles(now);
    }
    QCoro::Task<Result<QList<BudgetCycle>>> listCyclesOverlapping(QDateTime now, QDateTime from, QDateTime to) override {
        ++calls["listCyclesOverlapping"];
        return _inner->listCyclesOverlapping(now, from, to);
    }
    QCoro::Task<Result<std::optional<CalendarBudgetSettings>>> settingsAt(QDateTime instant) override {
        ++calls["settingsAt"];
        return _inner->settingsAt(instant);
    }
    QCoro::Task<Result<qint64>> budgetForCycle(BudgetCycle cycle) override {
        ++calls["budgetForCycle"];
        return _inner->budgetForCycle(cycle);
    }
    QCoro::Task<QSet<int>> paymentDaysInMonth(QDate month) override {
        ++calls["paymentDaysInMonth"];
        return _inner->paymentDaysInMonth(month);
    }
    QCoro::Task<Result<QList<Expense>>> expensesInRange(QDateTime start, QDateTime end) override {
        ++calls["expensesInRange"];
        return _inner->expensesInRange(start, end);
    }
    QCoro::Task<Result<QList<DaySpendingEntry>>> spendingInRange(QDateTime start, QDateTime end) override {
        ++calls["spendingInRange"];
        return _inner->spendingInRange(start, end);
    }

private:
    std::shared_ptr<LedgerCalendarSource> _inner;
};

void seedLedger(Database& db, int expenses, const QDateTime& now) {
    const QDateTime first = now.addYears(-20);
    insertSpreadExpenses(db, expenses, first, now);
    db.execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day, created_at) VALUES (3000000, 25, ?)"),
               {first.toString(Qt::ISODateWithMs)});
    // 100 settings rows, one every ten weeks or so, some with a filter or a daily seed.
    auto repository = std::make_shared<BudgetRepositoryImpl>();
    for (int i = 0; i < 100; ++i) {
        BudgetPeriodSettingsEntity settings;
        settings.id = QStringLiteral("settings-%1").arg(i);
        settings.effectiveFrom = first.date().addDays(i * 73).startOfDay();
        settings.createdAt = settings.effectiveFrom;
        if (i % 3 == 0) settings.includedCategoryIds = QStringList{QStringLiteral("food")};
        if (i % 4 == 1) settings.dailySeedAmount = 100000;
        settings.rolloverEnabled = i % 8 == 1;
        (void)repository->savePeriodSettings(settings);
    }
}

// One month's build and the bare reads, per month over the last twelve.
struct MonthTimings {
    double build = 0;
    double bare = 0;
    double monthRowsOnly = 0;
    std::map<std::string, int> calls;
    int daysWithData = 0;
    qint64 checksum = 0;
};

// The plainest reading of a month's figures: the cycles over it with their
// budgets, the settings rows, and the rows from the first cycle's start to
// the month's end summed per day.
qint64 bareMonthFigures(BareBudgetFigures& figures, const QDate& month, const QDateTime& now) {
    const QDateTime monthStart = month.startOfDay();
    const QDateTime nextMonth = month.addMonths(1).startOfDay();
    const auto cycles = figures.cyclesWithBudgets(monthStart, nextMonth.addMSecs(-1), now);
    const auto settings = figures.settingsRows();
    const auto perDay = figures.daySums(cycles.front().first.start.toMSecsSinceEpoch(), nextMonth.toMSecsSinceEpoch());
    return perDay.size() + qint64(settings.size()) + qint64(cycles.size());
}

MonthTimings timeMonths(Database& db, const std::shared_ptr<ExpenseRepositoryImpl>& expenseRepository,
                        const std::shared_ptr<BudgetRepositoryImpl>& budgetRepository, const QList<QDate>& months) {
    MonthTimings timings;
    // One month's build with a new source, as the provider does on every run.
    timings.build = microsPerRun(2, [&] {
        timings.calls.clear();
        timings.daysWithData = 0;
        for (const QDate& month : months) {
            CountingSource source(std::make_shared<PersonalLedgerCalendarSource>(
                expenseRepository, budgetRepository, [] { return std::shared_ptr<FixedExpenseService>(); }));
            const CalendarMonthData data = awaitBlocking(buildCalendarMonthData(month, source));
            timings.daysWithData += int(data.days.size());
            for (const auto& [name, count] : source.calls) timings.calls[name] += count;
        }
    }) / months.size();

    BareBudgetFigures figures(db);
    const QDateTime now = Clock::current().now();
    timings.bare = microsPerRun(2, [&] {
        for (const QDate& month : months) timings.checksum += bareMonthFigures(figures, month, now);
    }) / months.size();

    // The month's rows alone, read by type and summed per local day (the
    // bare of earlier runs).
    Statement monthRows = db.prepare(QStringLiteral(
        "SELECT amount, date FROM expenses WHERE deleted_at IS NULL AND date >= ? AND date < ?"));
    timings.monthRowsOnly = microsPerRun(2, [&] {
        for (const QDate& month : months) {
            QHash<QDate, double> perDay;
            monthRows.bindAll({month.startOfDay().toMSecsSinceEpoch(), month.addMonths(1).startOfDay().toMSecsSinceEpoch()});
            while (monthRows.step())
                perDay[QDateTime::fromMSecsSinceEpoch(monthRows.columnInt64(1)).date()] += monthRows.columnDouble(0);
            monthRows.reset();
            timings.checksum += perDay.size();
        }
    }) / months.size();
    return timings;
}

// A ledger of its own, in a folder of its own.
struct CalendarLedger {
    QTemporaryDir dir;
    std::shared_ptr<Database> db;
    std::shared_ptr<ExpenseRepositoryImpl> expenses = std::make_shared<ExpenseRepositoryImpl>();
    std::shared_ptr<BudgetRepositoryImpl> budgets;

    CalendarLedger(int count, const QDateTime& now) {
        forgetConnections();
        AppPaths::setApplicationSupportFolderOverride(dir.path());
        db = openBlocking();
        seedLedger(*db, count, now);
        settleWriteAheadLog(*db);
        budgets = std::make_shared<BudgetRepositoryImpl>([] { return std::optional<QDateTime>(Clock::current().now().addYears(-20)); });
    }
};

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    const int expenses = intOption(argc, argv, "--expenses", 100000);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    const QDateTime now = Clock::current().now();
    CalendarLedger ledger(expenses, now);
    const std::shared_ptr<BudgetRepositoryImpl>& budgetRepository = ledger.budgets;
    const int cycles = int(budgetRepository->listAllCyclesForPicker(now).value().size());
    std::printf("%d expenses over 20 years, %d cycles, 100 settings rows\n\n", expenses, cycles);

    QList<QDate> months;
    for (int back = 11; back >= 0; --back) {
        const QDate day = now.date().addMonths(-back);
        months << QDate(day.year(), day.month(), 1);
    }
    const MonthTimings timings = timeMonths(*ledger.db, ledger.expenses, budgetRepository, months);
    {
        StatementCounter counter(*ledger.db);
        CountingSource source(std::make_shared<PersonalLedgerCalendarSource>(
            ledger.expenses, budgetRepository, [] { return std::shared_ptr<FixedExpenseService>(); }));
        (void)awaitBlocking(buildCalendarMonthData(months.last(), source));
        std::printf("this month's build: %d statements\n", counter.statements());
        counter.printByText();
    }

    // Where a build's time goes: the cycle list and one cycle's budget.
    const double listing = microsPerRun(5, [&] { (void)budgetRepository->listAllCyclesForPicker(now); });
    const QDateTime thisMonth = months.last().startOfDay();
    const double monthListing = microsPerRun(5, [&] {
        (void)budgetRepository->listCyclesOverlapping(now, thisMonth, months.last().addMonths(1).startOfDay().addSecs(-1));
    });
    const BudgetCycle current = budgetRepository->getCycleAt(now).value();
    const double budget = microsPerRun(5, [&] { (void)budgetRepository->getBudgetForCycle(current, now); });
    const double settingsLoad = microsPerRun(5, [&] { (void)budgetRepository->getPeriodSettingsAsc(); });

    std::printf("%d days with data over 12 months (bare checksum %lld)\n", timings.daysWithData,
                static_cast<long long>(timings.checksum));
    std::printf("  the month's cycles                %10.1f us (the whole list %.1f us), a cycle's budget %.1f us, the settings rows %.1f us\n",
                monthListing, listing, budget, settingsLoad);
    std::printf("source calls per month:");
    for (const auto& [name, count] : timings.calls) std::printf(" %s %.1f", name.c_str(), count / 12.0);
    std::printf("\n\n");
    reportRatio("calendar month build", timings.build, "bare month figures", timings.bare, 3.0);
    std::printf("against the month's rows alone (%.1f us): %.2fx\n\n", timings.monthRowsOnly,
                timings.build / timings.monthRowsOnly);

    if (std::any_of(argv, argv + argc, [](const char* arg) { return QByteArray(arg) == "--growth"; })) {
        std::printf("growth of the calendar month build:\n%10s %12s %12s %8s %14s %8s\n", "expenses", "ours us", "bare us",
                    "ratio", "rows alone us", "ratio");
        for (const int size : {10000, 100000, 300000}) {
            CalendarLedger sized(size, now);
            const MonthTimings grown = timeMonths(*sized.db, sized.expenses, sized.budgets, months);
            std::printf("%10d %12.1f %12.1f %7.2fx %14.1f %7.2fx\n", size, grown.build, grown.bare, grown.build / grown.bare,
                        grown.monthRowsOnly, grown.build / grown.monthRowsOnly);
        }
        std::printf("\n");
    }
    ratios().print();
    return 0;
}
