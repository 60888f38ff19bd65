// The statistics tab's monthly expense body on a ledger of 100,000
// expenses over 8 years: its first complete paint (key figures, trend,
// the three panels, payment methods and the year's months, each loaded
// once) with the statements it runs, beside a bare read of the month's
// and the month before's rows. Then a resize and a theme change, which
// must run no statement. Goal: at most 3× (medians of nine turns of both
// sides). `--expenses N` makes a smaller ledger. Both sides find the
// connection's pages warm: each timed bare read follows an untimed one, and
// the timed bodies follow an untimed one.
#include "core/shell/shell_providers.h"
#include "features/stats/presentation/desktop/desktop_personal_stats_content.h"
#include "features/stats/domain/stats_period_service.h"
#include "features/stats/presentation/monthly_trend_load.h"
#include "features/stats/presentation/widgets/daily_spending_heatmap.h"
#include "features/stats/presentation/widgets/daily_trend_line_chart.h"
#include "features/stats/presentation/widgets/desktop_category_analysis_panel.h"
#include "features/stats/presentation/widgets/desktop_kpi_tile_row.h"
#include "features/stats/presentation/widgets/weekday_pattern_chart.h"
#include "features/stats/presentation/widgets/yearly_expense_bar_chart.h"
#include "platform/clock/clock.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"
#include "platform/prefs/preferences.h"
#include "services/category_service.h"
#include "theme/app_theme.h"

#include "await_blocking.h"
#include "bench_support.h"
#include "statement_counter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace quillet;
using namespace quillet::bench;

namespace {

bool monthlyBodySettled(DesktopPersonalStatsContent& body) {
    const auto loaded = [](MonthlyChartCard* card) { return card->load().state() != MonthlyTrendLoad::State::loading; };
    return !body.kpiRow()->isLoading() && body.categoryPanel()->body() != nullptr && loaded(body.trendChart()) &&
           loaded(body.heatmap()) && loaded(body.weekdayChart()) && !body.yearChart()->isPaused() && !body.yearChart()->isReading();
}

// Shows the body, lets every part load and paints it once.
void showSettledAndPaint(DesktopPersonalStatsContent& body, QImage& image) {
    body.setAttribute(Qt::WA_DontShowOnScreen);
    body.resize(1280, 2400);
    body.show();
    while (!monthlyBodySettled(body)) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    body.render(&image);
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(app, false);
    const int expenseCount = intOption(argc, argv, "--expenses", 100000);

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = openBlocking();
    const QDateTime now = Clock::current().now();
    insertSpreadExpenses(*db, expenseCount, now.addYears(-8), now);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    awaitBlocking(CategoryService::getInstance());
    std::printf("%d expenses over 8 years\n\n", expenseCount);

    const auto preferences = std::make_shared<Preferences>(dir.filePath(QStringLiteral("preferences.json")));
    const StatsPeriodRange month = StatsPeriodService::resolve(StatsPeriodMode::monthly, std::nullopt, now);
    QImage image(QSize(1280, 2400), QImage::Format_ARGB32_Premultiplied);

    // The schema snapshot that the stores' table checks read: the start-up's
    // repairs have read it before any page opens.
    db->tableExists(QStringLiteral("expenses"));
    double coldPaint = 0;
    {
        // In a container of its own, so that the timed body's providers start
        // empty while the pages it reads are as warm as the bare's.
        ProviderContainer warming{std::vector<Override>{sharedPreferencesProvider.overrideWithValue(preferences)}};
        coldPaint = microsOfOnce([&] {
            DesktopPersonalStatsContent body(warming, month, 0);
            showSettledAndPaint(body, image);
        });
    }
    QCoreApplication::processEvents();

    // The plain way: the month's and the month before's rows, read once.
    const QDate first(now.date().year(), now.date().month(), 1);
    Statement rows = db->prepare(
        QStringLiteral("SELECT id, amount, categoryId, date, is_excluded_from_budget, payment_method_id FROM expenses "
                       "WHERE deleted_at IS NULL AND date >= ? AND date < ?"));
    qint64 checksum = 0;
    const auto bareRead = [&] {
        rows.bindAll({first.startOfDay().toMSecsSinceEpoch(), now.date().addDays(1).startOfDay().toMSecsSinceEpoch()});
        checksum += readAllColumns(rows);
        rows.reset();
        rows.bindAll({first.addMonths(-1).startOfDay().toMSecsSinceEpoch(), first.startOfDay().toMSecsSinceEpoch()});
        checksum += readAllColumns(rows);
        rows.reset();
    };

    // Both sides run in turns, so that each sees the machine as the other
    // does, and each is judged by its best and its median run. A body starts
    // in a container of its own, after the untimed one above; a timed bare
    // read follows an untimed one.
    constexpr int kRuns = 9;
    std::vector<double> bodySql;
    std::vector<double> bodyPaint;
    std::vector<double> bare;
    std::vector<int> statements;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<DesktopPersonalStatsContent> body;
    for (int run = 0; run < kRuns; ++run) {
        body.reset();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{sharedPreferencesProvider.overrideWithValue(preferences)});
        QCoreApplication::processEvents();
        StatementCounter counter(*db);
        QElapsedTimer timer;
        timer.start();
        body = std::make_unique<DesktopPersonalStatsContent>(*container, month, 0);
        showSettledAndPaint(*body, image);
        bodyPaint.push_back(double(timer.nsecsElapsed()) / 1000.0);
        bodySql.push_back(counter.sqlMicros());
        statements.push_back(counter.statements());
        if (run == 0 && flagOption(argc, argv, "--statements")) counter.printByText();
        bareRead();
        bare.push_back(microsOfOnce(bareRead));
    }
    const int firstStatements = *std::max_element(statements.begin(), statements.end());
    std::printf("first complete paint %10.1f us (median of %d), %d statements (%s every run) taking %.1f us (median); loads: "
                "tiles %d, category %d, trend %d, heatmap %d, weekday %d (goal 1 each)\n",
                median(bodyPaint), kRuns, firstStatements,
                *std::min_element(statements.begin(), statements.end()) == firstStatements ? "the same" : "not the same",
                median(bodySql), body->kpiRow()->loadStarts(), body->categoryPanel()->reviewStarts(), body->trendChart()->loadStarts(),
                body->heatmap()->loadStarts(), body->weekdayChart()->loadStarts());

    auto counter = std::make_unique<StatementCounter>(*db);
    for (int width : {899, 1400, 900, 1280}) {
        body->resize(width, 2400);
        QCoreApplication::processEvents();
        body->render(&image);
    }
    AppTheme::apply(app, true);
    QCoreApplication::processEvents();
    body->render(&image);
    AppTheme::apply(app, false);
    QCoreApplication::processEvents();
    std::printf("statements after four resizes and two theme changes: %d (goal 0)\n", counter->statements());
    counter.reset();

    const double bestSql = *std::min_element(bodySql.begin(), bodySql.end());
    const double bestBare = *std::min_element(bare.begin(), bare.end());
    const double medianSql = median(bodySql);
    const double medianBare = median(bare);
    std::printf("bare read of both months %10.1f us best, %.1f us median (checksum %lld)\n\n", bestBare, medianBare,
                static_cast<long long>(checksum));
    std::printf("statements run by the body: %d\n", firstStatements);
    std::printf("SQL time of the body / bare read, medians: %.2fx (%.1f us / %.1f us; goal at most 3x)\n", medianSql / medianBare,
                medianSql, medianBare);
    std::printf("SQL time of the body / bare read, best runs: %.2fx (%.1f us / %.1f us)\n", bestSql / bestBare, bestSql, bestBare);
    std::printf("first complete paint: %.1f us (%.1fx the bare read; reported, no goal)\n", median(bodyPaint), median(bodyPaint) / medianBare);
    std::printf("first complete paint of the process's first body (pages cold, untimed SQL): %.1f us (reported, no goal)\n", coldPaint);
    std::printf("goal: SQL time at most 3x, every panel loading once, no statement on a resize or a theme change\n");
    return 0;
}
