/*
 * Seeds spending in March and April 2025, shows the three monthly chart cards in one host widget
 * and saves a picture for each pair of language and theme. Each pass builds its own container,
 * host and cards, waits until all three loads are ready and only then grabs the host. The
 * preferences, the navigator and the seeded rows are shared by the passes.
 */
#include "stats_test_env.h"

#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/stats/presentation/monthly_trend_load.h"
#include "features/stats/presentation/widgets/daily_spending_heatmap.h"
#include "features/stats/presentation/widgets/daily_trend_line_chart.h"
#include "features/stats/presentation/widgets/weekday_pattern_chart.h"
#include "platform/prefs/preferences.h"
#include "support/painted_texts.h"
#include "support/recording_navigator.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QTemporaryDir>

namespace quillet::test {
namespace {

class MonthlyChartPanelsScreenshotTest : public StatsContainerTest {};

// The heatmap, the weekday pattern and the trend line of a seeded April
// under screenshots/monthly_chart_panels, in the three languages and both
// themes; nothing of the Japanese or English forms may stay Korean.
TEST_P(MonthlyChartPanelsScreenshotTest, RendersTheThreePanelsInEveryLanguageAndTheme) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/monthly_chart_panels"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const qint64 april[] = {12000, 0, 45800, 8000, 0, 0, 132000, 23000, 15000, 0, 61000, 9000, 0, 4000, 27000, 18000};
    // Index i is day i + 1, so 45,800 falls on 3 April; a zero leaves its day without a row.
    for (int i = 0; i < 16; ++i)
        if (april[i] > 0) addExpense(double(april[i]), at(2025, 4, 1 + i, 12));
    // March feeds the trend's line for the month before; its amounts cycle from 5,000 to 11,000 in
    // steps of 1,500.
    for (int i = 0; i < 16; ++i) addExpense(double(5000 + 1500 * (i % 5)), at(2025, 3, 1 + i, 12));
    QTemporaryDir preferencesFolder;
    auto preferences = std::make_shared<Preferences>(preferencesFolder.filePath(QStringLiteral("preferences.json")));
    RecordingNavigator navigator;
    for (const auto& [language, code] : kScreenshotLanguages) {
        const char* currency = language == AppLanguage::Korean ? "KRW" : language == AppLanguage::Japanese ? "JPY" : "USD";
        for (const bool dark : {false, true}) {
            ScopedLanguage scoped(language);
            AppTheme::apply(*qApp, dark);
            // Declared before the host, so the cards, being children of the host, are destroyed
            // while the container they were given still exists.
            ProviderContainer panels{std::vector<Override>{
                sharedPreferencesProvider.overrideWithValue(preferences),
                currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QString::fromLatin1(currency)))}};
            QWidget host;
            host.setObjectName(QStringLiteral("desktopPageHost"));
            auto* layout = new QHBoxLayout(&host);
            layout->setContentsMargins(16, 16, 16, 16);
            layout->setSpacing(16);
            auto* heatmap = new DailySpendingHeatmap(panels, 2025, 4, 0, &navigator, &host);
            auto* weekday = new WeekdayPatternChart(panels, 2025, 4, 0, &navigator, &host);
            auto* trend = new DailyTrendLineChart(panels, 2025, 4, 0, &navigator, &host);
            layout->addWidget(heatmap, 1);
            layout->addWidget(weekday, 1);
            layout->addWidget(trend, 1);
            host.resize(1500, 480);
            host.show();
            ASSERT_TRUE(processEventsUntil([&] {
                return heatmap->load().state() == MonthlyTrendLoad::State::ready &&
                       weekday->load().state() == MonthlyTrendLoad::State::ready &&
                       trend->load().state() == MonthlyTrendLoad::State::ready;
            }));
            QApplication::processEvents();
            const QString name = QStringLiteral("%1/panels_%2_%3.png").arg(folder, QString::fromLatin1(code), dark ? "dark" : "light");
            ASSERT_TRUE(host.grab().toImage().save(name));
            // Comparing with an empty list makes a failure print the Korean strings that were
            // found.
            if (language != AppLanguage::Korean) EXPECT_EQ(koreanOutsideUserData(host, {}), QStringList()) << code;
        }
    }
    // The theme is set on the application itself and would otherwise stay dark for later tests.
    AppTheme::apply(*qApp, false);
}

// A single zone writes each picture once: the file names carry no zone, so a second would
// overwrite them.
INSTANTIATE_TEST_SUITE_P(Seoul, MonthlyChartPanelsScreenshotTest, ::testing::Values("Asia/Seoul"), statsZoneName);

}  // namespace
}  // namespace quillet::test
