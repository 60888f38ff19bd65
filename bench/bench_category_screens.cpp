// The two category screens on a ledger of 100,000 expenses over eight
// years. Each is read two ways:
//  (1) the load's data work (the analysis of the current month with its
//      budgets; the 31-day trend of one category) beside the bare query (a
//      GROUP BY of the month's categories; a per-day sum of the category's
//      rows), goal <= 2x;
//  (2) the load through to the painted screen (the kept page given the new
//      data, laid out and painted) in milliseconds, goal under 16 ms (one
//      frame), with its ratio to the bare query for information.
// A chip change (this month and last month in turn, so the texts change) is
// timed too, for information. `--expenses N` makes a smaller ledger.
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/stats/domain/category_analysis_service.h"
#include "features/stats/presentation/desktop/desktop_category_analysis_screen.h"
#include "features/stats/presentation/desktop/desktop_category_detail_screen.h"
#include "platform/clock/clock.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "theme/app_theme.h"

#include "await_blocking.h"
#include "bench_support.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

using namespace quillet;
using namespace quillet::bench;

namespace {

template <typename Screen>
void settle(Screen& screen) {
    while (screen.loading()) QCoreApplication::processEvents();
}

// Until the new body is laid out and painted: what a window shows next.
template <typename Screen>
void settleAndPaint(Screen& screen, QImage& canvas) {
    settle(screen);
    QCoreApplication::sendPostedEvents();
    static_cast<QWidget&>(screen).render(&canvas);
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(app, false);
    const int expenseCount = intOption(argc, argv, "--expenses", 100000);

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = openBlocking();
    const QDateTime now = Clock::current().now();
    insertSpreadExpenses(*db, expenseCount, now.addYears(-8), now);
    db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day, created_at) VALUES (3000000, 1, '2010-01-01T00:00:00.000')"));
    db->execute(QStringLiteral("UPDATE categories SET budget_amount = 1500000 WHERE id IN ('food', 'cafe')"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    awaitBlocking(CategoryService::getInstance());
    std::printf("%d expenses over 8 years\n\n", expenseCount);

    ProviderContainer container{std::vector<Override>{
        sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(dir.filePath(QStringLiteral("preferences.json")))),
        currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW")))}};
    qint64 checksum = 0;

    DesktopCategoryAnalysisScreen analysis(container);
    analysis.resize(1100, 1300);
    analysis.show();
    settle(analysis);
    QImage canvas(analysis.size(), QImage::Format_ARGB32_Premultiplied);
    const double builtMonth = microsPerRun(5, [&] {
        analysis.reload();
        settle(analysis);
        checksum += analysis.analysis()->totalAmount;
    });
    const double screenMonth = microsPerRun(5, [&] {
        analysis.reload();
        settleAndPaint(analysis, canvas);
        checksum += analysis.analysis()->totalAmount;
    });
    const StatsDateRange month = DateRangeHelper().getRange(stats::PeriodFilter::thisMonth).value();
    Statement sums = db->prepare(
        QStringLiteral("SELECT categoryId, SUM(CAST(amount + (CASE WHEN amount < 0 THEN -0.5 ELSE 0.5 END) AS INTEGER)) "
                       "FROM expenses WHERE deleted_at IS NULL AND date >= ? AND date < ? GROUP BY categoryId"));
    const double bareMonth = microsPerRun(5, [&] {
        sums.bindAll({month.start.date().startOfDay().toMSecsSinceEpoch(), month.end.date().addDays(1).startOfDay().toMSecsSinceEpoch()});
        checksum += readAllColumns(sums);
        sums.reset();
    });

    // A month of 31 days: the detail screen's last month when it has them, else the month before.
    const QDate thisFirst(now.date().year(), now.date().month(), 1);
    const stats::PeriodFilter filter = thisFirst.daysInMonth() == 31 ? stats::PeriodFilter::thisMonth : stats::PeriodFilter::lastMonth;
    DesktopCategoryDetailScreen detail(container, QStringLiteral("food"));
    detail.resize(1100, 800);
    detail.show();
    settle(detail);
    detail.choosePeriod(filter);
    settle(detail);
    const double builtTrend = microsPerRun(5, [&] {
        detail.reload();
        settle(detail);
        checksum += detail.dailyAmounts()->size();
    });
    const double screenTrend = microsPerRun(5, [&] {
        detail.reload();
        settleAndPaint(detail, canvas);
        checksum += detail.dailyAmounts()->size();
    });
    const StatsDateRange trendRange = DateRangeHelper().getRange(filter).value();
    Statement rows = db->prepare(QStringLiteral(
        "SELECT date, amount FROM expenses WHERE deleted_at IS NULL AND categoryId = ? AND date >= ? AND date < ?"));
    const double bareTrend = microsPerRun(5, [&] {
        QHash<qint64, qint64> days;
        rows.bindAll({QStringLiteral("food"), trendRange.start.date().startOfDay().toMSecsSinceEpoch(),
                      trendRange.end.date().addDays(1).startOfDay().toMSecsSinceEpoch()});
        while (rows.step())
            days[QDateTime::fromMSecsSinceEpoch(rows.columnInt64(0)).date().toJulianDay()] += qint64(rows.columnDouble(1));
        rows.reset();
        checksum += days.size();
    });

    const std::shared_ptr<CategoryAnalysisService> service = awaitBlocking(container.future(categoryAnalysisServiceFutureProvider));
    const double serviceMonth = microsPerRun(5, [&] {
        checksum += awaitBlocking(service->getAnalysis(std::nullopt, stats::PeriodFilter::thisMonth)).value().totalAmount;
    });
    const double serviceTrend = microsPerRun(5, [&] {
        checksum += awaitBlocking(service->getCategoryDailyTrend(QStringLiteral("food"), trendRange)).value().size();
    });
    // A chip change: the other month's analysis, so every text and card changes.
    bool lastMonth = false;
    const double switchMonth = microsPerRun(6, [&] {
        lastMonth = !lastMonth;
        analysis.choosePeriod(lastMonth ? stats::PeriodFilter::lastMonth : stats::PeriodFilter::thisMonth);
        settleAndPaint(analysis, canvas);
        checksum += analysis.analysis()->totalAmount;
    });

    // The two readings of one screen: (1) its data work against the bare
    // query, goal <= 2x; (2) the load to its painted screen in ms, under 16 ms.
    const auto readings = [](const char* screen, const char* bareName, double bare, double data, double painted, double built) {
        const auto verdict = [](bool met) { return met ? "met" : "NOT met"; };
        std::printf("%s (bare: %s, %.1f us)\n", screen, bareName, bare);
        std::printf("  (1) the load's data work: %8.1f us = %5.2fx the bare query   goal <= 2x: %s\n", data, data / bare,
                    verdict(data <= 2 * bare));
        std::printf("  (2) load to the painted screen: %6.2f ms   goal under 16 ms: %s   (%.1fx the bare query, for information;"
                    " %.2f ms before the paint)\n",
                    painted / 1000, verdict(painted < 16000), painted / bare, built / 1000);
    };
    readings("analysis screen, this month", "a GROUP BY of the month's categories", bareMonth, serviceMonth, screenMonth, builtMonth);
    std::printf("      a chip change to the other month, painted: %6.2f ms (for information)\n", switchMonth / 1000);
    readings("detail screen, 31-day trend", "a per-day sum of the category's rows", bareTrend, serviceTrend, screenTrend, builtTrend);
    std::printf("\n");
    ratios().add("analysis, this month: the load's data work (goal <= 2x)", serviceMonth, bareMonth);
    ratios().add("analysis, this month: to the painted screen (information)", screenMonth, bareMonth);
    ratios().add("detail, 31-day trend: the load's data work (goal <= 2x)", serviceTrend, bareTrend);
    ratios().add("detail, 31-day trend: to the painted screen (information)", screenTrend, bareTrend);
    ratios().print();
    std::printf("\n(checksum %lld)\n", static_cast<long long>(checksum));
    return 0;
}
