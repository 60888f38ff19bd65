// The budget report's heatmap card drawn for a period of 31, 365 and 36,525
// days into a 720 x 900 view, beside two bare baselines in this program:
// the same number of plain rectangles as there are days (the baseline the
// earlier stand-in was measured against, whose figures are the goal), and
// the same cells as plain rectangles on a plain card (what the card draws,
// without rounding, text or shadow). The card paints only the week rows in
// view, so a century costs what a screenful costs.
#include "bench_support.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/budget/presentation/budget_heatmap_days.h"
#include "features/stats/presentation/widgets/cycle_heatmap_widget.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <utility>

using namespace quillet;
using bench::microsPerRun;

namespace {

// The stand-in's figures against the same plain rectangles (Release, load 1.5).
struct StandInFigure {
    int days;
    double micros, ratio;
};
constexpr StandInFigure kStandIn[] = {{31, 184, 15.9}, {365, 1030, 7.9}, {36525, 1260, 0.09}};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(app, false);
    ProviderContainer container{std::vector<Override>{currencyFormatterProvider.overrideWithValue(
        std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QStringLiteral("KRW"))))}};
    constexpr int kViewHeight = 900;  // what a window shows of the card
    for (const StandInFigure& standIn : kStandIn) {
        const int days = standIn.days;
        const QDate first(2000, 1, 1);
        BudgetCycle cycle{first.startOfDay(), QDateTime(first.addDays(days - 1), QTime(23, 59, 59, 999)), 1, false};
        QList<CustomBudgetDailySpend> spends;
        for (int day = 0; day < days; day += 2)
            spends << CustomBudgetDailySpend{first.addDays(day).startOfDay(), 1000 + (day * 7919) % 90000};
        CycleHeatmapWidget::Options options;
        options.cycle = cycle;
        options.dailyData = budgetHeatmapDays(cycle, spends);
        options.title = QStringLiteral("Daily spending");
        options.totalLabel = QStringLiteral("Period total");
        options.highlightOverspend = true;
        CycleHeatmapWidget heatmap(container, std::move(options));
        heatmap.resize(720, heatmap.heightForWidth(720) > 0 ? heatmap.heightForWidth(720) : heatmap.sizeHint().height());
        heatmap.setAttribute(Qt::WA_DontShowOnScreen);
        heatmap.show();
        QApplication::processEvents();
        const QRect view(0, 0, 720, std::min(kViewHeight, heatmap.height()));
        QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);

        // The day list is made once per breakdown, when the section is built;
        // a repaint (a scroll, a hover) only draws.
        const double build = microsPerRun(5, [&] { (void)budgetHeatmapDays(cycle, spends); });
        const double ours = microsPerRun(50, [&] { heatmap.render(&canvas, QPoint(), QRegion(view)); });
        const int cells = heatmap.grid()->paintedDays();
        const double bare = microsPerRun(50, [&] {
            QPainter painter(&canvas);
            painter.setPen(Qt::NoPen);
            for (int i = 0; i < days; ++i) {
                painter.setBrush(QColor(0, 180, 180, 40 + i % 200));
                painter.drawRect((i % 7) * 24, (i / 7 % 60) * 24, 20, 20);
            }
        });
        // The cells in view, where the card draws them, with their colours.
        std::vector<std::pair<QRect, QColor>> inView;
        const QPoint gridOrigin = heatmap.grid()->mapTo(&heatmap, QPoint());
        for (QDate day = heatmap.model().firstDay; day <= heatmap.model().firstDay.addDays(heatmap.model().dayCount - 1);
             day = day.addDays(1)) {
            const QRect cell = heatmap.grid()->cellRect(day).translated(gridOrigin);
            if (cell.intersects(view)) inView.emplace_back(cell, heatmap.grid()->cellColour(day));
        }
        const QRect cardArea = view.adjusted(16, 0, -16, 0);
        const double sameCells = microsPerRun(50, [&] {
            QPainter painter(&canvas);
            painter.fillRect(cardArea, AppColors::of(&heatmap).surface);
            for (const auto& [cell, colour] : inView) painter.fillRect(cell, colour);
        });
        std::printf("%6d days: heatmap %8.1f us (%d cells drawn)   %d plain rectangles %8.1f us   the same %d cells plain on a "
                    "plain card %8.1f us%s   day list %8.1f us\n",
                    days, ours, cells, days, bare, int(inView.size()), sameCells,
                    cells == int(inView.size()) ? "" : " (NOT the cells the card drew)", build);
        std::printf("             stand-in: %.0f us, %.2fx its plain rectangles\n", standIn.micros, standIn.ratio);
        bench::ratios().add("heatmap " + std::to_string(days) + " days / plain rectangles", ours, bare);
        bench::ratios().add("heatmap " + std::to_string(days) + " days / the same cells plain", ours, sameCells);
    }
    bench::ratios().print();
    std::printf("goal: against the plain rectangles no worse than the stand-in (15.9x, 7.9x, 0.09x); a long period costs "
                "what its rows in view cost\n");
    return 0;
}
