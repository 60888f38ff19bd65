// The statistics' stacked charts on a ledger of 100,000 expenses and 10,000
// incomes over twenty years: the personal expense chart of last year by week
// (53 buckets) and by month, and of every year (20 buckets), each beside one
// bare statement that buckets the same rows with CASE and GROUP BY; and the
// income chart by year beside a bare GROUP BY of the incomes. Both sides run
// in this program and the ratios are printed. `--expenses N` and
// `--incomes N` make a smaller ledger.
#include "features/stats/domain/stats_chart_buckets.h"
#include "features/stats/presentation/income_stats_providers.h"
#include "features/stats/presentation/stats_chart_providers.h"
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

// The provider is listened to before the timing starts, so it is already being watched when the
// runs begin. Each run invalidates it and then awaits its future, so the chart is read again
// instead of a kept value being handed back.
double chartMicros(ProviderContainer& container, const FutureProvider<StatsChartData>& provider, qint64& checksum) {
    container.listen(provider, nullptr, [](const AsyncValue<StatsChartData>&) {});
    return microsPerRun(5, [&] {
        container.invalidate(provider);
        checksum += awaitBlocking(container.future(provider)).grandTotal;
    });
}

// The same sums in the plainest form: one statement over the buckets.
QString bareBucketSql(int bucketCount) {
    // A chart of n buckets has 2n + 2 placeholders: a start and an end for each WHEN, then the
    // bounds of the whole range, so 12 months take 26 values. Only the bucket index is written
    // into the text. Rows in the range but in no bucket fall into group -1.
    QString sql = QStringLiteral("SELECT CASE");
    for (int index = 0; index < bucketCount; ++index) sql += QStringLiteral(" WHEN date BETWEEN ? AND ? THEN %1").arg(index);
    return sql + QStringLiteral(" ELSE -1 END AS bucket, categoryId, SUM(amount) FROM expenses WHERE deleted_at IS NULL"
                                " AND is_excluded_from_budget = 0 AND date BETWEEN ? AND ? GROUP BY bucket, categoryId");
}

// The order must match the placeholders of bareBucketSql: each bucket's start and end first, the
// whole range last. The list must not be empty, because first() and last() need an element.
QVariantList bucketBounds(const QList<StatsChartBucket>& buckets) {
    QVariantList values;
    for (const StatsChartBucket& bucket : buckets) values << bucket.start.toMSecsSinceEpoch() << bucket.end.toMSecsSinceEpoch();
    return values << buckets.first().start.toMSecsSinceEpoch() << buckets.last().end.toMSecsSinceEpoch();
}

// The statement is prepared and its values are built once, outside the timing; a run pays for
// binding, stepping through the groups and the reset. SQLite refuses new bindings on a stepped
// statement until it is reset, so the reset must end each run.
double bareChartMicros(Database& db, const QList<StatsChartBucket>& buckets, qint64& checksum) {
    Statement statement = db.prepare(bareBucketSql(int(buckets.size())));
    const QVariantList values = bucketBounds(buckets);
    return microsPerRun(5, [&] {
        statement.bindAll(values);
        checksum += readAllColumns(statement);
        statement.reset();
    });
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    const int expenseCount = intOption(argc, argv, "--expenses", 100000);
    const int incomeCount = intOption(argc, argv, "--incomes", 10000);

    // Declared before the database handle, so that the handle is let go before the temporary
    // folder is removed at the end of main.
    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = openBlocking();
    const QDateTime now = Clock::current().now();
    // Going back 19 years gives twenty calendar years with the current one: with now in 2025 the
    // ledger starts on 1 January 2006.
    const QDateTime first(QDate(now.date().year() - 19, 1, 1), QTime(0, 0));
    insertSpreadExpenses(*db, expenseCount, first, now);
    insertSpreadIncomes(*db, incomeCount, first, now);
    // Run after the inserts, so that the planner's statistics describe the filled tables.
    db->exec(QStringLiteral("ANALYZE"));
    // Qt's log messages are dropped from here on; the results go through printf and still appear.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    std::printf("%d expenses and %d incomes over 20 years\n\n", expenseCount, incomeCount);

    const QDateTime lastYear(QDate(now.date().year() - 1, 1, 1), QTime(0, 0));
    const QDateTime thisYear(QDate(now.date().year(), 1, 1), QTime(0, 0));
    // The bare side gets its bounds from the same anchor date and axis that the chart providers
    // are given below, so both sides cut the year alike.
    const QList<StatsChartBucket> weeks = buildStatsChartBuckets(lastYear, StatsChartAxis::week, now);
    const QList<StatsChartBucket> months = buildStatsChartBuckets(lastYear, StatsChartAxis::month, now);
    // Only the year axis is given a span as well, from the ledger's first day to now.
    const QList<StatsChartBucket> years = buildStatsChartBuckets(thisYear, StatsChartAxis::year, now, first, now);
    // The plan is shown for the month form only; the week and year forms differ just in their
    // number of WHEN branches, not in the WHERE or GROUP BY.
    for (const Row& row : db->query(QStringLiteral("EXPLAIN QUERY PLAN ") + bareBucketSql(int(months.size())), bucketBounds(months)))
        std::printf("plan: %s\n", row.value(QStringLiteral("detail")).toString().toUtf8().constData());
    std::printf("\n");

    ProviderContainer container;
    qint64 checksum = 0;
    const double week = chartMicros(container, statsChartDataProvider({lastYear, StatsChartAxis::week}), checksum);
    const double weekBare = bareChartMicros(*db, weeks, checksum);
    const double month = chartMicros(container, statsChartDataProvider({lastYear, StatsChartAxis::month}), checksum);
    const double monthBare = bareChartMicros(*db, months, checksum);
    const double year = chartMicros(container, statsChartDataProvider({thisYear, StatsChartAxis::year}), checksum);
    const double yearBare = bareChartMicros(*db, years, checksum);

    // The const reference keeps a provider returned by value alive to the end of main, and takes
    // one returned by reference without a copy.
    const auto& incomeYears = incomeStatsChartDataProvider({thisYear, StatsChartAxis::year, QStringLiteral("Other")});
    const double income = chartMicros(container, incomeYears, checksum);
    // Dates are stored in milliseconds and 'unixepoch' expects seconds, hence the division.
    // 'localtime' makes the year turn at local midnight: at UTC+9 an income of 1 January 00:30 is
    // still 31 December 15:30 in UTC and would otherwise count to the year before.
    Statement incomeGroups = db->prepare(QStringLiteral(
        "SELECT strftime('%Y', date / 1000, 'unixepoch', 'localtime') AS year, category_id, SUM(amount) FROM incomes"
        " WHERE deleted_at IS NULL GROUP BY year, category_id"));
    // This statement has no placeholders, so a run only reads and resets it.
    const double incomeBare = microsPerRun(5, [&] {
        checksum += readAllColumns(incomeGroups);
        incomeGroups.reset();
    });

    std::printf("week chart (%lld buckets)    %10.1f us, bare statement %10.1f us\n", static_cast<long long>(weeks.size()), week,
                weekBare);
    std::printf("month chart (%lld buckets)   %10.1f us, bare statement %10.1f us\n", static_cast<long long>(months.size()),
                month, monthBare);
    std::printf("year chart (%lld buckets)    %10.1f us, bare statement %10.1f us\n", static_cast<long long>(years.size()), year,
                yearBare);
    std::printf("income chart by year       %10.1f us, bare GROUP BY  %10.1f us\n", income, incomeBare);
    // Printing the checksum gives the results of the timed reads a visible use.
    std::printf("(checksum %lld)\n\n", static_cast<long long>(checksum));
    // The goals are only text in the labels, and main returns 0 whatever the ratios are, so a
    // missed goal shows in the printout alone.
    ratios().add("week chart / bare statement (goal <= 1.5)", week, weekBare);
    ratios().add("month chart / bare statement (goal <= 1.5)", month, monthBare);
    ratios().add("year chart / bare statement (goal <= 1.5)", year, yearBare);
    ratios().add("income year chart / bare GROUP BY (goal <= 2)", income, incomeBare);
    ratios().print();
    return 0;
}
