// The statistics page's three monthly panels (heatmap, weekday pattern,
// daily trend) over a month of a ledger of 100,000 expenses. 100 repaints
// and 20 resizes must start no read of the month (counted trend loads);
// one repaint of the three is timed beside a bare paint of as many
// rectangles, line points and texts into an image of the same size.
// Goal: at most 2× the bare paint and under 16 ms. `--expenses N` makes a
// smaller ledger.
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/stats/presentation/monthly_trend_load.h"
#include "features/stats/presentation/widgets/daily_spending_heatmap.h"
#include "features/stats/presentation/widgets/daily_trend_line_chart.h"
#include "features/stats/presentation/widgets/weekday_pattern_chart.h"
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
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

using namespace quillet;
using namespace quillet::bench;

// Places the three panels side by side in a host widget that stays off the screen and waits until
// none of them is loading. The number of load starts at that point is the baseline; the repaints
// and resizes that follow should leave it unchanged. The host is then brought back to the image's
// size and its rendering is timed against plain QPainter calls into the same image. The order
// matters, since a load still running would disturb both the count and the paint time.
int main(int argc, char** argv) {
    pinLocalTimeZoneFile();
    // Has to come before the QApplication, which picks its platform plugin when constructed. It
    // replaces any value set by the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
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

    ProviderContainer container{std::vector<Override>{
        sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(dir.filePath(QStringLiteral("preferences.json"))))}};
    const QDate today = now.date();
    // Owns the three panels as their parent. It is declared after the container, so the panels are
    // gone before the container they were given.
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* heatmap = new DailySpendingHeatmap(container, today.year(), today.month(), 0, nullptr, &host);
    auto* weekday = new WeekdayPatternChart(container, today.year(), today.month(), 0, nullptr, &host);
    auto* trend = new DailyTrendLineChart(container, today.year(), today.month(), 0, nullptr, &host);
    const QList<MonthlyChartCard*> cards{heatmap, weekday, trend};
    for (MonthlyChartCard* card : cards) layout->addWidget(card, 1);
    // show() still activates the layout and sends the show events, but no window appears.
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.resize(1500, 480);
    host.show();
    // True while at least one panel is loading. Any other state ends the wait, so a load that
    // stops without data cannot hang the loop.
    const auto loading = [&] {
        for (MonthlyChartCard* card : cards)
            if (card->load().state() == MonthlyTrendLoad::State::loading) return true;
        return false;
    };
    while (loading()) QCoreApplication::processEvents();
    // One more pass for events posted as the last load finished.
    QCoreApplication::processEvents();
    const auto loads = [&] {
        int total = 0;
        for (MonthlyChartCard* card : cards) total += card->loadStarts();
        return total;
    };
    const int loadedOnce = loads();

    // Premultiplied ARGB is a format that Qt's raster painting handles fast, and both sides draw
    // into this one image.
    QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
    // render() paints synchronously, so the 100 calls are 100 real paints and none are merged.
    for (int i = 0; i < 100; ++i) host.render(&image);
    for (int i = 0; i < 20; ++i) {
        // Width changes at every step, so no resize is without effect: i = 0 gives 1200 x 440, i =
        // 1 gives 1280 x 480, i = 4 gives 1520 x 480. The pairs repeat after 15 steps.
        host.resize(1200 + (i % 5) * 80, 440 + (i % 3) * 40);
        QCoreApplication::processEvents();
    }
    // The loop ends at 1520 x 480 (i = 19), so the size is set back to match the image before the
    // timing.
    host.resize(1500, 480);
    QCoreApplication::processEvents();
    std::printf("trend loads: %d at start, %d more after 100 repaints and 20 resizes (goal 0)\n", loadedOnce, loads() - loadedOnce);

    const double ours = microsPerRun(50, [&] { host.render(&image); });
    // The same work drawn plainly: 42 cells, 5 legend cells, 7 bars, two
    // lines of 31 points, and about 70 short texts.
    const double bare = microsPerRun(50, [&] {
        // Ends with the lambda, as an image can have only one active painter and the next run
        // opens another.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(image.rect(), Qt::white);
        painter.setPen(Qt::NoPen);
        // 54 is 42 + 5 + 7, drawn seven to a row. The last, i = 53, lands at x = 260, y = 388 with
        // alpha 199, inside the image and below the limit of 255.
        for (int i = 0; i < 54; ++i) {
            painter.setBrush(QColor(0, 180, 180, 40 + i * 3));
            painter.drawRoundedRect(QRectF(20 + (i % 7) * 60, 80 + (i / 7) * 44, 40, 40), 4, 4);
        }
        QPolygonF current, previous;
        for (int i = 0; i < 31; ++i) {
            // The remainder makes the line jagged, as real data would be: i = 5 gives y = 400 -
            // 185 = 215, i = 6 gives 400 - 22 = 378. The last x is 1040 + 30 * 14 = 1460, within
            // the width of 1500.
            current << QPointF(1040 + i * 14, 400 - (i * 37 % 200));
            previous << QPointF(1040 + i * 14, 400 - (i * 53 % 150));
        }
        painter.setPen(QPen(QColor(0, 180, 180), 2.5));
        painter.drawPolyline(current);
        // A dashed, half-transparent pen costs more to stroke than a solid one, so the second line
        // is not just a copy of the first.
        QPen dashed(QColor(150, 150, 150, 128), 1.5);
        dashed.setStyle(Qt::DashLine);
        painter.setPen(dashed);
        painter.drawPolyline(previous);
        painter.setPen(Qt::black);
        // Twenty texts to a row: i = 69 is drawn at x = 650, y = 320.
        for (int i = 0; i < 70; ++i) painter.drawText(QRectF(20 + (i % 20) * 70, 20 + (i / 20) * 100, 60, 20), Qt::AlignCenter, QString::number(i + 1));
    });
    std::printf("one repaint of the three panels %9.1f us   bare paint %9.1f us\n", ours, bare);
    ratios().add("monthly panels repaint / bare paint", ours, bare);
    ratios().print();
    std::printf("goal: at most 2x, and under 16,000 us\n");
    return 0;
}
