/*
 * Shows the statistics tab over a ledger that SetUp fills with an expense every third day. For
 * each language the test opens a new window and waits for the monthly body, then writes the custom
 * range and the period modes straight into the container's state and waits for the body that
 * answers to each. The save from the side panel belongs to the Korean pass alone, where the
 * figures before and after it are compared.
 */
#include "main_window_road_test.h"

#include "core/time/calendar.h"
#include "features/stats/presentation/desktop/desktop_period_stats_content.h"
#include "features/stats/presentation/desktop/desktop_personal_stats_content.h"
#include "features/stats/presentation/desktop/desktop_stats_wrapper.h"
#include "features/stats/presentation/stats_period_providers.h"
#include "features/stats/presentation/widgets/desktop_category_analysis_panel.h"
#include "features/stats/presentation/widgets/desktop_kpi_tile.h"
#include "features/stats/presentation/widgets/desktop_kpi_tile_row.h"
#include "features/stats/presentation/widgets/stats_kpi_tile_grid.h"
#include "platform/clock/fake_clock.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

namespace quillet {
namespace {

using test::processEventsUntil;

// The statistics tab in the running application over a ledger file with two
// years of expenses: the monthly body, then the week, the year and a custom
// range, in each language; a save from the side panel reaches the monthly
// body's figures through the page's refresh seed.
class StatsBodiesRoadTest : public test::MainWindowRoadTest {
protected:
    void SetUp() override {
        MainWindowRoadTest::SetUp();
        const char* categories[] = {"food", "cafe", "transport", "shopping"};
        int n = 0;
        // Steps of three days give 239 rows; the last falls on 14 April 2025, because the next
        // step would pass the 16th.
        for (QDate day(2023, 5, 1); day <= QDate(2025, 4, 16); day = day.addDays(3), ++n) {
            // Everything follows from n, so each run has the same figures. Amounts start at 3,000,
            // grow by 1,700 and wrap below 45,000: n = 24 gives 43,800 and n = 25 gives 3,500.
            db->insert(QStringLiteral("expenses"),
                       Row{{"store", QStringLiteral("Store %1").arg(n % 7)}, {"amount", double(3000 + (n * 1700) % 42000)},
                           {"categoryId", QString::fromLatin1(categories[n % 4])},
                           {"date", QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch()}, {"is_excluded_from_budget", 0}});
        }
    }
    // The session ends at 18:00, after the fake clock's 14:30, so it counts as active.
    void openWindow() { MainWindowRoadTest::openWindow(QSize(1440, 1000), QDateTime(QDate(2025, 4, 16), QTime(18, 0))); }
    // By name and cast: the page has no meta-object of its own for findChild.
    DesktopStatsWrapper* visibleStatsPage() const {
        for (QWidget* widget : window->findChildren<QWidget*>(QStringLiteral("DesktopStatsWrapper")))
            if (auto* page = dynamic_cast<DesktopStatsWrapper*>(widget); page && page->isVisible()) return page;
        // Null means that no page is visible yet, so callers wait on it.
        return nullptr;
    }
    static QString firstTileValue(DesktopKpiTileRow* row) {
        // An empty text stands for a row that has no tiles yet.
        return row->grid()->tiles().isEmpty() ? QString() : row->grid()->tiles().first()->valueText();
    }
    void shoot(const QString& name) { MainWindowRoadTest::shoot(window.get(), QStringLiteral("stats_bodies"), name); }

    FakeClock clock{QDateTime(QDate(2025, 4, 16), QTime(14, 30))};
};

TEST_F(StatsBodiesRoadTest, TheStatisticsTabShowsEachPersonalBodyAndASaveReachesTheMonthlyFigures) {
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        SCOPED_TRACE(code);
        test::ScopedLanguage scoped(language);
        AppTheme::apply(*qApp, false);
        openWindow();
        openTab(3);
        DesktopStatsWrapper* page = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (page = visibleStatsPage()) != nullptr; }));
        DesktopPersonalStatsContent* monthly = nullptr;
        // Page and body are fetched again on each pass, since either may be replaced while the tab
        // loads. The cast gives null for any other kind of body, which keeps the wait going.
        ASSERT_TRUE(processEventsUntil([&] {
            page = visibleStatsPage();
            monthly = page ? dynamic_cast<DesktopPersonalStatsContent*>(page->body()) : nullptr;
            return monthly && !monthly->kpiRow()->isLoading() && monthly->categoryPanel()->body();
        })) << (page ? page->bodyKey().toStdString() : std::string("no page"));
        EXPECT_EQ(page->bodyKey(), "desktop-monthly-expense");
        if (language == AppLanguage::Korean) {
            const QString before = firstTileValue(monthly->kpiRow());
            // Taken before the save, so that the check below counts only the loads the save
            // causes.
            const int starts = monthly->kpiRow()->loadStarts();
            saveFromThePanel(QStringLiteral("12,000"));
            ASSERT_TRUE(processEventsUntil([&] { return firstTileValue(monthly->kpiRow()) != before; }))
                << before.toStdString();
            // One save starts one reload, and the body stays the same object: the new figures
            // arrive in place, without a rebuilt page.
            EXPECT_EQ(monthly->kpiRow()->loadStarts(), starts + 1);
            EXPECT_EQ(page->body(), monthly);
        }
        shoot(QStringLiteral("monthly_%1.png").arg(QString::fromLatin1(code)));

        // Set while the monthly mode is still on, so the custom mode finds its range ready. The
        // range runs to the end of 15 April, which takes in that whole day.
        container->setState(statsCustomRangeProvider,
                            std::optional(StatsDateRange{QDate(2025, 3, 1).startOfDay(), calendar::endOfDay(QDate(2025, 4, 15))}));
        for (StatsPeriodMode mode : {StatsPeriodMode::weekly, StatsPeriodMode::yearly, StatsPeriodMode::custom}) {
            container->setState(statsPeriodModeProvider, mode);
            DesktopPeriodStatsContent* period = nullptr;
            ASSERT_TRUE(processEventsUntil([&] {
                page = visibleStatsPage();
                period = page ? dynamic_cast<DesktopPeriodStatsContent*>(page->body()) : nullptr;
                return period && period->tiles() && !period->isLoading();
            }));
            // Only the front of the key is compared; what follows the mode's name is left open.
            EXPECT_TRUE(page->bodyKey().startsWith(QStringLiteral("desktop-period-expense-") + statsPeriodModeName(mode)));
            // Checks both directions: the custom range must have no chart card, the week and the
            // year must have one.
            EXPECT_EQ(period->chartCard() == nullptr, mode == StatsPeriodMode::custom);
            shoot(QStringLiteral("%1_%2.png").arg(statsPeriodModeName(mode), QString::fromLatin1(code)));
        }
        // The next pass waits for the monthly body first, so the mode ends there.
        container->setState(statsPeriodModeProvider, StatsPeriodMode::monthly);
    }
}

}  // namespace
}  // namespace quillet
