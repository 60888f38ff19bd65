// The budget report tab (240 cycles, twelve categories with budgets, a month
// of daily spending) repainted and resized: how often each read of the report
// source runs (a repaint or a resize must ask nothing), the time of one
// repaint of the whole screen beside a bare paint of the same widgets (plain
// labels with the same texts and plain filled boxes at the same places), and
// the reads and time of one expense data change up to the repainted report.
#include "bare_widget_copy.h"
#include "bench_support.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/budget/presentation/budget_report_source_provider.h"
#include "features/budget/presentation/desktop/budget_report_screen.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "platform/state/provider_container.h"
#include "theme/app_theme.h"

#include "../tests/features/budget/deferred_report_source.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>

#include <cstdio>

using namespace quillet;
using bench::microsPerRun;

namespace {

// Runs the event loop a fixed six times, because work handled in one pass may post more for the
// next, as a finished load leads to a layout and then a paint. Deferred deletes are sent
// explicitly, since processEvents alone can leave deleteLater objects alive when no event loop is
// running.
void settle() {
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// QMap iterates in key order, so the text lists names in the same order on every run. An empty map
// gives an empty text.
QString callsText(const QMap<QString, int>& calls) {
    QStringList parts;
    for (auto it = calls.cbegin(); it != calls.cend(); ++it) parts << it.key() + QLatin1Char(' ') + QString::number(it.value());
    return parts.join(QStringLiteral(", "));
}

// The calls made since `before`, by name.
QMap<QString, int> callsSince(const QMap<QString, int>& before, const QMap<QString, int>& now) {
    QMap<QString, int> made;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // A name absent from the earlier snapshot counts as 0 there: {a: 2} before and {a: 3, b:
        // 1} now give {a: 1, b: 1}. Unchanged names are dropped, so an empty result means nothing
        // was asked.
        const int count = it.value() - before.value(it.key());
        if (count) made.insert(it.key(), count);
    }
    return made;
}

// The data hangs on today's date, so the number of daily entries differs with the day of the month
// the bench runs on.
void fillSource(test::DeferredReportSource& source) {
    const QDate today = QDate::currentDate();
    QList<BudgetCycle> cycles;
    // Oldest month first: 239 months back down to 0, the current month, which makes 240 cycles.
    for (int back = 239; back >= 0; --back) {
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-back);
        // A cycle ends one millisecond before the next month starts, so neighbours neither overlap
        // nor leave a gap.
        cycles << BudgetCycle{first.startOfDay(), first.addMonths(1).startOfDay().addMSecs(-1), 1, false};
    }
    source.cycles = test::ok(cycles);
    // Answers for whichever cycle is asked, with the same totals each time; only the year and
    // month follow the cycle.
    source.review = [](const BudgetCycle& cycle) {
        MonthlyReviewEntity review;
        review.year = cycle.cycleYear();
        review.month = cycle.cycleMonth();
        review.totalBudget = 3000000;
        review.totalSpent = 1870000;
        review.noSpendDays = 4;
        return Result<MonthlyReviewEntity>(test::ok(review));
    };
    QList<Category> categories;
    QList<CategoryBudgetEntity> budgets;
    CustomBudgetPeriodSpending spending;
    const char* names[] = {"Food", "Cafe", "Transport", "Shopping", "Health", "Culture",
                           "Housing", "Phone", "Gifts", "Travel", "Pets", "Other"};
    // The index ties the three lists together through the id, and the bound must match the length
    // of the names array.
    for (int i = 0; i < 12; ++i) {
        const QString id = QStringLiteral("category-%1").arg(i);
        categories << Category{id, QString::fromLatin1(names[i]), QStringLiteral("savings"), i};
        budgets << CategoryBudgetEntity::of(id, QString::fromLatin1(names[i]), QStringLiteral("savings"), 300000,
                                            40000 + i * 23000);
        // Amounts fall from 200,000 to 35,000, so none goes negative over twelve categories. The
        // share is taken of the review's total spent: 200,000 / 1,870,000 is about 0.107 for the
        // first.
        spending.categorySpends << CustomBudgetCategorySpend{id, 200000 - i * 15000, (200000 - i * 15000) / 1870000.0};
    }
    // One entry for each day from the 1st through today, so no date lies in the future or past the
    // month's end.
    for (int day = 0; day < today.day(); ++day)
        spending.dailySpends << CustomBudgetDailySpend{QDate(today.year(), today.month(), 1 + day).startOfDay(),
                                                       20000 + (day * 7919) % 90000};
    source.categories = test::ok(categories);
    source.categoryBudgets = test::ok(budgets);
    source.spending = test::ok(spending);
}

}  // namespace

int main(int argc, char** argv) {
    // Must be set before the QApplication is constructed, which is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(app, false);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    // Shared with the provider override below, so the call counts read here are those of the very
    // object the screen asks.
    auto source = std::make_shared<test::DeferredReportSource>();
    fillSource(*source);
    ProviderContainer container{std::vector<Override>{
        budgetReportSourceProvider.overrideWith(
            [source](Ref&, const LedgerRef&) -> QCoro::Task<std::shared_ptr<BudgetReportSource>> {
                std::shared_ptr<BudgetReportSource> shared = source;
                co_return shared;
            }),
        dashboardViewModelProvider.overrideWith([](Ref&) { return std::make_shared<DashboardViewModel>(DashboardServices{}); }),
        currencyFormatterProvider.overrideWithValue(
            std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QStringLiteral("KRW"))))}};

    // The tab as the desktop shows it: embedded, 1000 × 1400.
    BudgetReportScreen screen(container, nullptr, BudgetReportScreen::Options{.embedded = true});
    screen.resize(1000, 1400);
    screen.show();
    settle();
    // A copy by value: later reads change the source's map and leave this snapshot as it was.
    const QMap<QString, int> afterLoad = source->calls;
    std::printf("first load: %s\n", qPrintable(callsText(afterLoad)));

    // Sized once and reused for the bare paint and the final render, so the screen has to be back
    // at 1000 × 1400 for those.
    QImage canvas(screen.size(), QImage::Format_ARGB32_Premultiplied);
    const double repaint = microsPerRun(20, [&] { static_cast<QWidget&>(screen).render(&canvas); });
    // Even passes set 820 and odd ones 1000, so every pass really changes the width and forces a
    // new layout.
    for (int i = 0; i < 20; ++i) {
        screen.resize(i % 2 ? 1000 : 820, 1400);
        settle();
        screen.repaint();
    }
    screen.resize(1000, 1400);
    settle();
    // Measured from the end of the first load, so it covers the timed renders as well as the
    // resizes.
    const QMap<QString, int> byRepaints = callsSince(afterLoad, source->calls);
    int readsByRepaints = 0;
    for (int count : byRepaints) readsByRepaints += count;
    std::printf("reads during 100 renders and 20 resizes with their repaints: %d %s\n", readsByRepaints,
                qPrintable(callsText(byRepaints)));

    QWidget bare;
    bare.resize(screen.size());
    // Copied only after the screen has settled at its full size, so that the plain widgets match
    // the finished layout.
    bench::copyBareWidgets(screen, bare);
    bare.show();
    settle();
    const int bareWidgets = int(bare.findChildren<QWidget*>().size());
    const double barePaint = microsPerRun(20, [&] { bare.render(&canvas); });

    // One data change: the report reloads silently and asks for the breakdown again.
    const QMap<QString, int> beforeRise = source->calls;
    QElapsedTimer timer;
    // The timed span holds the version change, all of settle's passes and one full render, so it
    // includes event loop work beyond the reads themselves.
    timer.start();
    container.updateState(expenseDataVersionProvider, [](int version) { return version + 1; });
    settle();
    static_cast<QWidget&>(screen).render(&canvas);
    // Nanoseconds to microseconds, the unit of the other figures.
    const double rise = timer.nsecsElapsed() / 1000.0;
    std::printf("reads per data change: %s (%.1f us to the repainted report)\n\n",
                qPrintable(callsText(callsSince(beforeRise, source->calls))), rise);

    std::printf("repaint of the report tab          %10.1f us\n", repaint);
    std::printf("bare paint of the same widgets     %10.1f us  (%d plain widgets)\n\n", barePaint, bareWidgets);
    bench::ratios().add("report repaint / bare paint of the same widgets", repaint, barePaint);
    bench::ratios().print();
    return 0;
}
