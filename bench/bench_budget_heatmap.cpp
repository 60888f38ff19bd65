// The budget report's heatmap card drawn for a period of 31, 365 and 36,525
// days, each beside painting the same number of plain rectangles into an
// image of the same size in this program, with the ratio. The card paints
// only the week rows in view, so a century costs what a screenful costs.
// Goal: no worse than the earlier stand-in (which drew at most a year).
#include "bench_support.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/budget/presentation/budget_heatmap_days.h"
#include "features/stats/presentation/widgets/cycle_heatmap_widget.h"
#include "platform/state/provider_container.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace quillet;
using bench::microsPerRun;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(app, false);
    ProviderContainer container{std::vector<Override>{currencyFormatterProvider.overrideWithValue(
        std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QStringLiteral("KRW"))))}};
    constexpr int kViewHeight = 900;  // what a window shows of the card
    for (int days : {31, 365, 36525}) {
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
        std::printf("%6d days: heatmap %9.1f us (%d cells drawn)   %d plain rectangles %9.1f us   day list %9.1f us\n", days,
                    ours, cells, days, bare, build);
        bench::ratios().add("heatmap " + std::to_string(days) + " days / plain rectangles", ours, bare);
    }
    bench::ratios().print();
    std::printf("goal: a long period no worse than a year (only the rows in view are painted)\n");
    return 0;
}
