// The statistics' period summary and data span on a ledger of 100,000
// expenses over eight years and 10,000 incomes: the personal summary of the
// current month and of the whole of last year, each beside a bare SQL read of the
// same rows with plain sums, and the span of dates holding data beside a
// bare MIN/MAX over both tables. Both sides run in this program and the
// ratios are printed. `--expenses N` and `--incomes N` make a smaller ledger.
#include "core/shell/shell_providers.h"
#include "features/stats/domain/stats_period_service.h"
#include "features/stats/presentation/period_ledger_summary_provider.h"
#include "features/stats/presentation/stats_period_providers.h"
#include "platform/clock/clock.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"
#include "platform/state/provider_container.h"

#include "await_blocking.h"
#include "bench_support.h"

#include <QTemporaryDir>

#include <cstdio>

using namespace quillet;
using namespace quillet::bench;

namespace {

// The summary of a range read again, as after a data change.
double summaryMicros(ProviderContainer& container, const StatsDateRange& range, qint64& checksum) {
    const auto& provider = periodLedgerSummaryProvider(range);
    container.listen(provider, nullptr, [](const AsyncValue<PeriodLedgerSummary>&) {});
    return microsPerRun(5, [&] {
        container.invalidate(provider);
        const PeriodLedgerSummary summary = awaitBlocking(container.future(provider));
        checksum += summary.expenseTotal + summary.noSpendDays;
    });
}

// The same rows read by type with plain sums and a set of spending days.
double bareSummaryMicros(Database& db, const StatsDateRange& range, qint64& checksum) {
    Statement expenses = db.prepare(QStringLiteral(
        "SELECT amount, date, is_excluded_from_budget FROM expenses WHERE deleted_at IS NULL AND date >= ? AND date < ?"));
    Statement incomes = db.prepare(QStringLiteral("SELECT amount FROM incomes WHERE deleted_at IS NULL AND date >= ? AND date <= ?"));
    const qint64 from = range.start.toMSecsSinceEpoch();
    const qint64 until = range.end.date().addDays(1).startOfDay().toMSecsSinceEpoch();
    return microsPerRun(5, [&] {
        double spent = 0;
        QSet<qint64> days;
        expenses.bindAll({from, until});
        while (expenses.step()) {
            spent += expenses.columnDouble(0);
            if (expenses.columnInt64(2) == 0) days.insert(QDateTime::fromMSecsSinceEpoch(expenses.columnInt64(1)).date().toJulianDay());
        }
        expenses.reset();
        double earned = 0;
        incomes.bindAll({from, range.end.toMSecsSinceEpoch()});
        while (incomes.step()) earned += incomes.columnDouble(0);
        incomes.reset();
        checksum += qint64(spent + earned) + days.size();
    });
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    const int expenseCount = intOption(argc, argv, "--expenses", 100000);
    const int incomeCount = intOption(argc, argv, "--incomes", 10000);

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = openBlocking();
    const QDateTime now = Clock::current().now();
    insertSpreadExpenses(*db, expenseCount, now.addYears(-8), now);
    insertSpreadIncomes(*db, incomeCount, now.addYears(-8), now);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    std::printf("%d expenses and %d incomes over 8 years\n\n", expenseCount, incomeCount);

    ProviderContainer container;
    qint64 checksum = 0;
    const StatsDateRange month = StatsPeriodService::monthlyRange(now, now).queryRange();
    const StatsDateRange year = StatsPeriodService::yearlyRange(now.addYears(-1), now).queryRange();  // a whole year
    const double monthSummary = summaryMicros(container, month, checksum);
    const double monthBare = bareSummaryMicros(*db, month, checksum);
    const double yearSummary = summaryMicros(container, year, checksum);
    const double yearBare = bareSummaryMicros(*db, year, checksum);

    container.listen(statsDataDateRangeProvider, nullptr, [](const AsyncValue<std::optional<LedgerDateSpan>>&) {});
    const double span = microsPerRun(5, [&] {
        // Only the span is read again: a data-version bump would also
        // recompute the summaries still watched above and time them too.
        container.invalidate(statsDataDateRangeProvider);
        checksum += awaitBlocking(container.future(statsDataDateRangeProvider)).has_value();
    });
    Statement minMax = db->prepare(QStringLiteral(
        "SELECT (SELECT MIN(date) FROM expenses WHERE deleted_at IS NULL), (SELECT MAX(date) FROM expenses WHERE deleted_at IS NULL),"
        " (SELECT MIN(date) FROM incomes WHERE deleted_at IS NULL), (SELECT MAX(date) FROM incomes WHERE deleted_at IS NULL)"));
    const double spanBare = microsPerRun(5, [&] {
        checksum += readAllColumns(minMax);
        minMax.reset();
    });

    std::printf("summary of the current month        %10.1f us, bare read %10.1f us\n", monthSummary, monthBare);
    std::printf("summary of last year              %10.1f us, bare read %10.1f us\n", yearSummary, yearBare);
    std::printf("span of dates with data             %10.1f us, bare MIN/MAX %8.1f us\n", span, spanBare);
    std::printf("(checksum %lld)\n\n", static_cast<long long>(checksum));
    ratios().add("month summary / bare read (goal <= 1.5)", monthSummary, monthBare);
    ratios().add("year summary / bare read (goal <= 2)", yearSummary, yearBare);
    ratios().add("data span / bare MIN/MAX (goal <= 2, < 16 ms)", span, spanBare);
    ratios().print();
    return 0;
}
