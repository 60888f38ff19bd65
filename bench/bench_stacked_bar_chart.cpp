// The yearly week chart (54 weeks, five segments a bar, value labels and the
// top line): one repaint of its box beside a bare paint of the same
// rectangles, lines and texts with one painter; and how often the chart's
// state object is read while the pointer crosses every bar (goal: never).
#include "bench_support.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/stats/domain/stats_chart_palette.h"
#include "features/stats/presentation/ledger_stats_providers.h"
#include "features/stats/presentation/widgets/stacked_bar_chart_canvas.h"
#include "features/stats/presentation/widgets/yearly_expense_bar_chart.h"
#include "platform/state/provider_container.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cstdio>

using namespace quillet;
using bench::microsPerRun;

namespace {

const QStringList kBenchNames{"Food", "Cafe", "Transport", "Shopping", "Health", "Gifts"};

// Fixed arithmetic instead of random data, so every run paints the same chart. The totals are
// summed from the slices, so bar.total and grandTotal agree with the segments.
StatsChartData weekChart() {
    StatsChartData data{StatsChartAxis::week, {}, {}, 0};
    for (int n = 0; n < 5; ++n) data.legend.append({kBenchNames[n], statsChartRankColor(n)});
    // A Monday, so the first bucket runs from 30 December 2024 to 5 January 2025 and the 54th
    // starts on 5 January 2026.
    const QDate firstMonday(2024, 12, 30);
    for (int week = 0; week < 54; ++week) {
        const QDate start = firstMonday.addDays(7 * week);
        // The bucket ends one millisecond before the next Monday's midnight, so neighbouring weeks
        // never share an instant.
        StatsChartBar bar{{start.startOfDay(), start.addDays(7).startOfDay().addMSecs(-1)}, 0, {}};
        for (int n = 0; n < 5; ++n) {
            // Amounts run from 10,000 to 58,000 in steps of 3,000. Week 1, segment 2: (37 + 22) %
            // 17 = 8, which gives 34,000.
            const qint64 amount = 10000 + ((week * 37 + n * 11) % 17) * 3000;
            bar.slices.append({kBenchNames[n], amount, statsChartRankColor(n)});
            bar.total += amount;
        }
        data.grandTotal += bar.total;
        data.bars.append(bar);
    }
    return data;
}

// `reads` is held by reference and must outlive the coroutine, while `data` is a by-value
// parameter and lives in the coroutine's own frame.
QCoro::Task<StatsChartData> countedChart(int& reads, StatsChartData data) {
    ++reads;
    co_return data;
}

QCoro::Task<std::optional<LedgerDateSpan>> benchSpan() { co_return std::nullopt; }

// One pass can queue work for the next, so several are run; the fixed count means it always
// returns.
void settle() {
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
}

// The same pieces the canvas paints, without the widget: each segment as a
// filled rectangle, the polyline and its dots, the value and bucket texts.
void paintBare(QPainter& painter, const StackedBarChartCanvas& canvas) {
    painter.setRenderHint(QPainter::Antialiasing);
    const StatsChartData& data = canvas.data();
    for (int i = 0; i < data.bars.size(); ++i) {
        const QRectF rod = canvas.barRect(i);
        // y grows downwards, so yOf(segment.to) is the top edge and the difference from
        // yOf(segment.from) is a positive height.
        for (const StackedBarChartCanvas::Segment& segment : canvas.segments(i))
            painter.fillRect(QRectF(rod.left(), canvas.yOf(segment.to), rod.width(), canvas.yOf(segment.from) - canvas.yOf(segment.to)),
                             segment.colour);
    }
    const QList<QPointF> points = canvas.topLinePoints();
    painter.setPen(QPen(Qt::darkCyan, 2));
    painter.drawPolyline(points.constData(), int(points.size()));
    painter.setBrush(Qt::darkCyan);
    for (const QPointF& point : points) painter.drawEllipse(point, 3, 3);
    painter.setPen(Qt::black);
    for (int i = 0; i < data.bars.size(); ++i) {
        painter.drawText(canvas.valueLabelBox(i), Qt::AlignHCenter, statsChartAmountText(data.bars[i].total));
        painter.drawText(canvas.bucketLabelBox(i), Qt::AlignHCenter, statsChartBucketLabel(data.axis, data.bars[i].bucket));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, whose constructor chooses the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(app, false);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    const StatsChartData chart = weekChart();
    // Declared before the container, so the counter outlives the provider override that refers to
    // it.
    int reads = 0;
    ProviderContainer container{std::vector<Override>{
        ledgerStatsChartDataProvider.overrideWith(
            [&reads, chart](Ref&, const LedgerChartKey&) { return countedChart(reads, chart); }),
        ledgerExpenseDateRangeProvider.overrideWith([](Ref&, const LedgerRef&) { return benchSpan(); }),
        currencyFormatterProvider.overrideWithValue(
            std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QStringLiteral("KRW")))),
    }};
    YearlyExpenseBarChart card(container, {.axis = StatsChartAxis::week, .selectedYear = 2025});
    card.resize(900, 480);
    card.show();
    // Lets the overridden providers deliver and the layout finish, since the image below takes its
    // size from the canvas.
    settle();
    StackedBarChartCanvas* canvas = card.chart()->canvas();

    QImage image(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    const double repaint = microsPerRun(50, [&] { canvas->render(&image); });
    const double bare = microsPerRun(50, [&] {
        // Both timings share one image, so the previous paint is cleared first; the clearing and
        // the painter's set-up count towards the bare time.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintBare(painter, *canvas);
    });

    // Reads made while the card loaded are left out by taking the difference from here.
    const int readsBefore = reads;
    for (int i = 0; i < chart.bars.size(); ++i) {
        const QPointF at = canvas->barRect(i).center();
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers at once, so the canvas has handled the move before the render that
        // follows.
        QApplication::sendEvent(canvas, &move);
        canvas->render(&image);
    }
    // Runs whatever the moves queued, so a delayed read is still counted before the result is
    // printed.
    settle();
    std::printf("state reads while the pointer crosses %lld bars: %d (goal 0)\n\n", qlonglong(chart.bars.size()),
                reads - readsBefore);
    std::printf("repaint of the 54-week chart box       %10.1f us\n", repaint);
    std::printf("bare paint of the same pieces          %10.1f us\n\n", bare);
    bench::ratios().add("week chart repaint / bare paint (goal <= 2x)", repaint, bare);
    bench::ratios().print();
    return 0;
}
