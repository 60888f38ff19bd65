/*
 * Feeds both bar chart cards generated data through provider overrides, drives each one to a
 * hovered state and saves a picture of it. One chart builder serves both cards, called by the
 * overrides with the axis taken from the key the card asks for. Order matters within a pass: the
 * card must first switch to its chart, then its canvas is hovered, and only then is the host
 * grabbed. The fixed time in the builder and the fake clock in the test have to stay equal, since
 * the hovered bar is looked up by that time.
 */
#include "stacked_bar_chart_fixtures.h"

#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/stats/domain/stats_chart_buckets.h"
#include "features/stats/presentation/ledger_stats_providers.h"
#include "features/stats/presentation/widgets/income_bar_chart.h"
#include "features/stats/presentation/widgets/stacked_bar_chart_canvas.h"
#include "features/stats/presentation/widgets/yearly_expense_bar_chart.h"
#include "platform/clock/fake_clock.h"
#include "support/await_task.h"
#include "support/painted_texts.h"
#include "support/scoped_language.h"
#include "support/scratch_preferences.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

const QStringList kScreenshotExpenseNames{"식비", "교통", "카페", "쇼핑", "의료", "통신"};
const QStringList kScreenshotIncomeNames{"급여", "부업", "기타"};

// Every bucket of the axis up to now, with amounts that rise and fall and
// one empty bucket, over the names given.
StatsChartData screenshotChart(StatsChartAxis axis, const QStringList& names) {
    const QDateTime now = QDateTime(QDate(2025, 4, 16), QTime(14, 30));
    const QList<StatsChartBucket> buckets =
        buildStatsChartBuckets(QDate(2025, 1, 1).startOfDay(), axis, now, QDate(2021, 3, 1).startOfDay(), now);
    std::vector<std::vector<qint64>> amounts;
    // The scale grows with the axis so that longer buckets carry larger sums.
    const qint64 scale = axis == StatsChartAxis::week ? 40000 : axis == StatsChartAxis::month ? 180000 : 2000000;
    for (int i = 0; i < buckets.size(); ++i) {
        std::vector<qint64> bar;
        // Bucket 1 gets no amounts, but its empty vector is still appended so that later bars keep
        // their index. Elsewhere the weight falls with n while the remainder varies the factor
        // from 3 to 7. With three names on the month axis, bar 0 gets 180000*3*3/20 = 81000, then
        // 72000 and 45000, a total of 198000.
        if (i != 1)
            for (int n = 0; n < names.size(); ++n) bar.push_back(scale * (names.size() - n) * (3 + (i * 7 + n) % 5) / 20);
        amounts.push_back(bar);
    }
    return stackedChartOf(axis, buckets, amounts, names);
}

// Takes the chart by value, so the coroutine frame owns its copy and does not depend on the
// caller's temporary.
QCoro::Task<StatsChartData> screenshotChartTask(StatsChartData data) { co_return data; }
QCoro::Task<std::optional<LedgerDateSpan>> screenshotSpan() {
    co_return LedgerDateSpan{QDate(2025, 4, 10).startOfDay(), QDate(2022, 2, 1).startOfDay()};
}

// Renders both charts on the week, month and year axes in the three
// languages (light theme) under screenshots/stacked_bar_charts, with the
// tooltip of the current bucket showing. Nothing of the Japanese or English
// forms may stay Korean outside the category names.
TEST(StackedBarChartsScreenshotTest, RendersBothChartsOnEveryAxisInEveryLanguage) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/stacked_bar_charts"));
    // mkpath also succeeds when the folder already exists, so repeated runs write to the same
    // place.
    ASSERT_TRUE(QDir().mkpath(folder));
    FakeClock clock{QDateTime(QDate(2025, 4, 16), QTime(14, 30))};
    QStringList userData = kScreenshotExpenseNames + kScreenshotIncomeNames;
    const std::pair<const char*, const char*> currencies[] = {{"ko", "KRW"}, {"ja", "JPY"}, {"en", "USD"}};
    const std::pair<StatsChartAxis, const char*> axes[] = {
        {StatsChartAxis::week, "week"}, {StatsChartAxis::month, "month"}, {StatsChartAxis::year, "year"}};
    AppTheme::apply(*qApp, false);
    for (const auto& [language, code] : kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        // KRW stays in force for a language code that the table does not list.
        QString currencyCode = QStringLiteral("KRW");
        for (const auto& [lang, currency] : currencies)
            if (QString::fromLatin1(lang) == QString::fromLatin1(code)) currencyCode = QString::fromLatin1(currency);
        // Built anew for each language because the currency override is fixed at construction. It
        // is declared before the hosts, so every card is destroyed before the container it refers
        // to.
        ProviderContainer container{std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(scratchPreferences()),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(currencyCode)),
            ledgerStatsChartDataProvider.overrideWith([](Ref&, const LedgerChartKey& key) {
                return screenshotChartTask(screenshotChart(key.axis, kScreenshotExpenseNames));
            }),
            ledgerIncomeStatsChartDataProvider.overrideWith([](Ref&, const LedgerIncomeChartKey& key) {
                return screenshotChartTask(screenshotChart(key.axis, kScreenshotIncomeNames));
            }),
            ledgerExpenseDateRangeProvider.overrideWith([](Ref&, const LedgerRef&) { return screenshotSpan(); }),
            ledgerIncomeDateRangeProvider.overrideWith([](Ref&, const LedgerRef&) { return screenshotSpan(); }),
        }};
        for (const auto& [axis, axisName] : axes) {
            for (const bool income : {false, true}) {
                QWidget host;
                host.setObjectName(QStringLiteral("desktopPageHost"));
                host.setAutoFillBackground(true);
                const YearlyChartParams params{.axis = axis, .anchor = QDate(2025, 1, 1).startOfDay(), .selectedYear = 2025,
                                               .onYearChanged = [](int) {}};
                // The cast gives both branches of the conditional a common pointer type. The host
                // is the parent and deletes the card at the end of the pass.
                YearlyChartCard* card = income ? static_cast<YearlyChartCard*>(new IncomeBarChart(container, params, &host))
                                               : new YearlyExpenseBarChart(container, params, &host);
                // There is no layout, so the geometry is set by hand: the card spans 16 to 486 of
                // the host's 500 pixels in height.
                card->move(0, 16);
                card->resize(720, 470);
                host.resize(720, 500);
                host.show();
                // The data arrives through a task, so the event loop has to run before the canvas
                // has bars to measure.
                ASSERT_TRUE(processEventsUntil([&] { return card->chart()->shown() == StatsStackedBarChart::Shown::chart; }));
                QApplication::processEvents();
                StackedBarChartCanvas* canvas = card->chart()->canvas();
                const QList<StatsChartBar>& bars = canvas->data().bars;
                // Falls back to the last bar when no bucket contains the clock's time.
                int current = int(bars.size()) - 1;
                for (int i = 0; i < bars.size(); ++i)
                    if (bars[i].bucket.contains(clock.now())) current = i;
                const QPointF at = canvas->barRect(current).center();
                QMouseEvent hover(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                // sendEvent delivers the move synchronously, so the tooltip's bar can be checked
                // on the next line without moving the real pointer.
                QApplication::sendEvent(canvas, &hover);
                ASSERT_EQ(canvas->tooltipBar(), current);
                QApplication::processEvents();
                const QString name = QStringLiteral("%1_%2_%3").arg(income ? "income" : "expense", axisName, code);
                ASSERT_TRUE(host.grab().toImage().save(QStringLiteral("%1/%2.png").arg(folder, name)));
                // Korean is skipped because its own labels would all be reported. A mismatch here
                // does not stop the loop, so the remaining pictures are still written.
                if (language != AppLanguage::Korean)
                    EXPECT_EQ(koreanOutsideUserData(host, userData), QStringList()) << name.toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace quillet::test
