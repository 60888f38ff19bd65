// One week's summary (total, change against the week before, seven days,
// top categories) on a ledger of 100,000 expenses over eight years, beside a
// bare read of the same two weeks' rows with plain sums per day and per
// category. Both sides run in this program and the ratio is printed.
// `--expenses N` makes a smaller ledger.
#include "features/expense/data/expense_repository_impl.h"
#include "features/stats/data/personal_ledger_stats_source.h"
#include "features/stats/domain/weekly_summary_service.h"
#include "platform/clock/clock.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"

#include "await_blocking.h"
#include "bench_support.h"

#include <QHash>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

using namespace quillet;
using namespace quillet::bench;

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    const int expenseCount = intOption(argc, argv, "--expenses", 100000);

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = openBlocking();
    const QDateTime now = Clock::current().now();
    insertSpreadExpenses(*db, expenseCount, now.addYears(-8), now);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    std::printf("%d expenses over 8 years\n\n", expenseCount);

    WeeklySummaryService service(std::make_shared<PersonalLedgerStatsSource>(std::make_shared<ExpenseRepositoryImpl>()));
    const QDateTime weekStart = WeeklySummaryService::getWeekStart(now);
    qint64 checksum = 0;
    const double summary = microsPerRun(20, [&] {
        const Result<WeeklySummaryEntity> week = awaitBlocking(service.getWeeklySummary(weekStart));
        checksum += week.value().totalAmount + week.value().topCategories.size();
    });

    // The plainest way: the rows of both weeks read by type, summed per day
    // and per category.
    Statement rows = db->prepare(QStringLiteral(
        "SELECT amount, date, categoryId, is_excluded_from_budget FROM expenses WHERE deleted_at IS NULL AND date >= ? AND date < ?"));
    const qint64 from = WeeklySummaryService::stepWeeks(weekStart, -1).toMSecsSinceEpoch();
    const qint64 middle = weekStart.toMSecsSinceEpoch();
    const qint64 until = WeeklySummaryService::stepWeeks(weekStart, 1).toMSecsSinceEpoch();
    const double bare = microsPerRun(20, [&] {
        qint64 current = 0, previous = 0;
        qint64 days[7] = {};
        QHash<QString, qint64> categories;
        rows.bindAll({from, until});
        while (rows.step()) {
            if (rows.columnInt64(3) != 0) continue;
            const double amount = rows.columnDouble(0);
            const qint64 date = rows.columnInt64(1);
            if (date < middle) {
                previous += std::llround(amount);
                continue;
            }
            current += std::llround(amount);
            days[QDateTime::fromMSecsSinceEpoch(date).date().dayOfWeek() - 1] += qint64(amount);
            categories[rows.columnText(2)] += qint64(amount);
        }
        rows.reset();
        checksum += current + previous + days[0] + categories.size();
    });

    std::printf("weekly summary     %10.1f us, bare read %10.1f us\n", summary, bare);
    std::printf("(checksum %lld)\n\n", static_cast<long long>(checksum));
    ratios().add("weekly summary / bare read (goal <= 2, < 16 ms)", summary, bare);
    ratios().print();
    return 0;
}
