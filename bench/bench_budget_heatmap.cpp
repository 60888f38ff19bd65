// The budget report's heatmap section drawn for a period of 31, 365 and
// 36,525 days, each beside painting the same number of plain rectangles into
// an image of the same size in this program, with the ratio. A long period
// draws only its latest weeks, so its cost stays that of a year.
#include "bench_support.h"
#include "core/currency/currency_formatter.h"
#include "features/budget/presentation/desktop/budget_spending_heatmap.h"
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
    const CurrencyFormatter formatter(CurrencyConfig::fromCode(QStringLiteral("KRW")));
    for (int days : {31, 365, 36525}) {
        const QDate first(2000, 1, 1);
        BudgetCycle cycle{first.startOfDay(), QDateTime(first.addDays(days - 1), QTime(23, 59, 59, 999)), 1, false};
        QList<CustomBudgetDailySpend> spends;
        for (int day = 0; day < days; day += 2)
            spends << CustomBudgetDailySpend{first.addDays(day).startOfDay(), 1000 + (day * 7919) % 90000};
        BudgetSpendingHeatmap::Options options;
        options.cycle = cycle;
        options.dailyAmounts = heatmapDailyAmounts(cycle, spends);
        options.formatter = &formatter;
        options.title = QStringLiteral("Daily spending");
        options.totalLabel = QStringLiteral("Period total");
        BudgetSpendingHeatmap heatmap(std::move(options));
        heatmap.resize(720, heatmap.sizeHint().height());
        QImage canvas(heatmap.size(), QImage::Format_ARGB32_Premultiplied);

        const double ours = microsPerRun(50, [&] {
            // What a repaint of the section costs: the amounts of every day and the drawing.
            const std::vector<qint64> amounts = heatmapDailyAmounts(cycle, spends);
            (void)amounts;
            heatmap.render(&canvas);
        });
        const int cells = heatmap.paintedCells();
        const double bare = microsPerRun(50, [&] {
            QPainter painter(&canvas);
            painter.setPen(Qt::NoPen);
            for (int i = 0; i < days; ++i) {
                painter.setBrush(QColor(0, 180, 180, 40 + i % 200));
                painter.drawRect((i % 7) * 24, (i / 7 % 60) * 24, 20, 20);
            }
        });
        std::printf("%6d days: heatmap %9.1f us (%d cells drawn)   %d plain rectangles %9.1f us\n", days, ours, cells, days,
                    bare);
        bench::ratios().add("heatmap " + std::to_string(days) + " days / plain rectangles", ours, bare);
    }
    bench::ratios().print();
    return 0;
}
