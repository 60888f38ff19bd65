// The month views of a ledger on 100,000 expenses over eight years: the
// weeks of the current month through ledgerWeeklyExpenseDataProvider against
// a bare read of the rows of its weeks, and one monthly report load (the
// category analysis and the summary card's prefetch) against bare reads of
// the same figures: the month's per-category sums, its expense and income
// totals and whether any income exists. The ratios are printed with their
// goals. `--expenses N` makes a smaller ledger.
#include "core/currency/currency_provider.h"
#include "features/expense/domain/expense_repository.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/stats/domain/weekly_expense_data.h"
#include "features/stats/presentation/monthly_report_loader.h"
#include "features/stats/presentation/weekly_expense_data_providers.h"
#include "platform/clock/clock.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"
#include "platform/prefs/preferences.h"
#include "core/shell/shell_providers.h"
#include "services/category_service.h"

#include "await_blocking.h"
#include "bench_support.h"

#include <QHash>
#include <QTemporaryDir>

#include <cstdio>

using namespace quillet;
using namespace quillet::bench;

// Fills a temporary database with generated expenses and incomes, then times each provider or
// loader path and its plain SQL counterpart on that same data. One container serves both paths,
// and one reading of the clock fixes the month and both date ranges. The weeks come first, with
// their fetching and building also timed apart, then the report load. Each timed block adds its
// result to a shared checksum, so that the work has a visible use. The ratios are gathered at the
// end and do not affect the exit code.
int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    const int expenseCount = intOption(argc, argv, "--expenses", 100000);

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = openBlocking();
    const QDateTime now = Clock::current().now();
    insertSpreadExpenses(*db, expenseCount, now.addYears(-8), now);
    insertSpreadIncomes(*db, 2000, now.addYears(-8), now);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Waits for the category service before any timing, so that its first start does not fall into
    // a measured run.
    awaitBlocking(CategoryService::getInstance());
    std::printf("%d expenses over 8 years\n\n", expenseCount);

    ProviderContainer container{std::vector<Override>{
        sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(dir.path() + QStringLiteral("/preferences.json"))),
        appLocaleProvider.overrideWithValue(QLocale(QLocale::Korean, QLocale::SouthKorea))}};
    const QDate today = now.date();
    const QDateTime month = QDate(today.year(), today.month(), 1).startOfDay();
    qint64 checksum = 0;

    // The weeks of the month.
    const auto& weeks = ledgerWeeklyExpenseDataProvider({LedgerRef::personal(), month});
    QObject watcher;
    // The callback is empty on purpose: what counts is that the provider has a listener throughout
    // the runs, as it would have on an open page. The watcher is declared after the container and
    // so goes first.
    container.listen(weeks, &watcher, [](const AsyncValue<QList<WeeklyExpenseData>>&) {});
    const double weeksMicros = microsPerRun(5, [&] {
        // Without this a later run could be answered from the value already computed, and the
        // timing would show a lookup instead of a load.
        container.invalidate(weeklyExpenseDataProvider(month));
        for (const WeeklyExpenseData& week : awaitBlocking(container.future(weeks))) checksum += week.total;
    });
    // The span's last day is included, while the query's upper bound is exclusive, hence the added
    // day: a last day of 31 March is bound as 1 April 00:00.
    const auto [first, last] = weeklyExpenseReadSpan(today);
    // Prepared outside the timed block, so that only binding, stepping and reading are measured.
    Statement weekRows = db->prepare(QStringLiteral(
        "SELECT date, amount, is_excluded_from_budget FROM expenses WHERE deleted_at IS NULL AND date >= ? AND date < ?"));
    const double weeksBare = microsPerRun(5, [&] {
        weekRows.bindAll({first.startOfDay().toMSecsSinceEpoch(), last.addDays(1).startOfDay().toMSecsSinceEpoch()});
        checksum += readAllColumns(weekRows);
        // A stepped statement has to be reset before new values can be bound in the next run.
        weekRows.reset();
    });

    auto expenses = container.read(expenseRepositoryProvider);
    const double dayRows = microsPerRun(5, [&] { checksum += expenses->getDaySpending(first.startOfDay(), last.startOfDay()).value().size(); });
    // Fetched once outside the timing, so that the next measurement holds only the building of
    // weeks from rows in memory.
    const QList<DaySpendingEntry> rows = expenses->getDaySpending(first.startOfDay(), last.startOfDay()).value();
    const double building = microsPerRun(5, [&] { checksum += weeklyExpenseDataOf(today, rows, QLocale(QLocale::Korean)).size(); });
    std::printf("parts: the day rows %.1f us, the weeks from them %.1f us\n", dayRows, building);

    // One monthly report load, as the content starts it.
    const double loadMicros = microsPerRun(5, [&] {
        // A new loader for each run, destroyed at the end of it. Its work needs the event loop, so
        // events are processed until it stops loading.
        MonthlyReportLoader loader(container, month, LedgerRef::personal());
        loader.start();
        while (loader.isLoading()) QCoreApplication::processEvents();
        // A load can end without a review; it then adds 0.
        checksum += loader.review() ? loader.review()->totalAmount : 0;
    });
    const qint64 from = month.toMSecsSinceEpoch();
    // The range ends with today and not with the month: on 10 March it runs from 1 March 00:00 up
    // to, but not including, 11 March 00:00.
    const qint64 until = today.addDays(1).startOfDay().toMSecsSinceEpoch();
    // CAST cuts towards zero, so adding or taking 0.5 first rounds halves away from zero: 10.5
    // becomes 11.0 and then 11, -10.5 becomes -11. Each amount is rounded before the sum, so two
    // amounts of 0.5 count as 2 and not 1.
    Statement categorySums = db->prepare(
        QStringLiteral("SELECT categoryId, SUM(CAST(amount + (CASE WHEN amount < 0 THEN -0.5 ELSE 0.5 END) AS INTEGER)) "
                       "FROM expenses WHERE deleted_at IS NULL AND is_excluded_from_budget = 0 AND date >= ? AND date < ? "
                       "GROUP BY categoryId"));
    Statement totals = db->prepare(QStringLiteral(
        "SELECT date, amount, is_excluded_from_budget FROM expenses WHERE deleted_at IS NULL AND date >= ? AND date < ?"));
    Statement incomeTotal = db->prepare(QStringLiteral("SELECT SUM(amount) FROM incomes WHERE date >= ? AND date < ?"));
    // EXISTS stops at the first row found, so the size of the income table hardly matters. It
    // takes no values, but still needs its reset between runs.
    Statement anyIncome = db->prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM incomes)"));
    const double loadBare = microsPerRun(5, [&] {
        categorySums.bindAll({from, until});
        checksum += readAllColumns(categorySums);
        categorySums.reset();
        totals.bindAll({from, until});
        // Sums by local calendar day, with the Julian day number as key; a day seen for the first
        // time starts at 0.
        QHash<qint64, qint64> days;
        while (totals.step()) days[QDateTime::fromMSecsSinceEpoch(totals.columnInt64(0)).date().toJulianDay()] += totals.columnInt64(1);
        totals.reset();
        checksum += days.size();
        incomeTotal.bindAll({from, until});
        checksum += readAllColumns(incomeTotal);
        incomeTotal.reset();
        checksum += readAllColumns(anyIncome);
        anyIncome.reset();
    });

    std::printf("weeks of the month            %10.1f us, bare rows of its weeks %10.1f us\n", weeksMicros, weeksBare);
    std::printf("monthly report load           %10.1f us, bare figures           %10.1f us\n", loadMicros, loadBare);
    std::printf("(checksum %lld)\n\n", static_cast<long long>(checksum));
    ratios().add("weeks of a month / bare rows (goal <= 2)", weeksMicros, weeksBare);
    ratios().add("monthly report load / bare figures (goal <= 2)", loadMicros, loadBare);
    ratios().print();
    return 0;
}
