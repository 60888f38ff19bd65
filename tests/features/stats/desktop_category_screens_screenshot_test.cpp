/*
 * Draws the category analysis and detail screens and two compact category cards into PNG files,
 * once per screenshot language. One ledger is filled up front and shared by all passes; each pass
 * sets the language, builds a new provider container with its own preferences and currency, and
 * puts up the four widgets in turn. A widget must have its data before save grabs it, since a
 * picture of a loading view would show nothing of use.
 */
#include "stats_test_env.h"

#include "support/recording_navigator.h"

#include "core/currency/currency_provider.h"
#include "core/shell/compare_toggle_notifier.h"
#include "core/shell/shell_providers.h"
#include "features/stats/domain/category_analysis_service.h"
#include "features/stats/domain/stats_period_service.h"
#include "features/stats/presentation/desktop/desktop_category_analysis_screen.h"
#include "features/stats/presentation/desktop/desktop_category_detail_screen.h"
#include "features/stats/presentation/widgets/desktop_category_analysis_panel.h"
#include "features/stats/presentation/widgets/desktop_category_panel_body.h"
#include "features/stats/presentation/widgets/desktop_period_category_panel.h"
#include "platform/prefs/preferences.h"
#include "support/painted_texts.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

namespace quillet::test {
namespace {

using DesktopCategoryScreensScreenshotTest = StatsContainerTest;

// Both category screens and both compact cards in the three languages, under
// the build folder for a person to look at. The statistics tab that hosts
// the cards comes later; until then this is where they are seen. In
// Japanese and English no Korean shows outside the categories' own names.
TEST_P(DesktopCategoryScreensScreenshotTest, RendersTheCategoryScreensAndPanelsInEveryLanguage) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/stats"));
    ASSERT_TRUE(QDir().mkpath(folder));
    awaitTask(CategoryService::getInstance());
    db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day, created_at) VALUES (900000, 1, '2024-01-01T00:00:00.000')"));
    // Puts the budgets in different states for April: food has spent 84000 of 100000, cafe 45000
    // of 100000, and transport 31000 of 30000, which is past its limit.
    db->execute(QStringLiteral("UPDATE categories SET budget_amount = 100000 WHERE id IN ('food', 'cafe')"));
    db->execute(QStringLiteral("UPDATE categories SET budget_amount = 30000 WHERE id = 'transport'"));
    const char* ids[] = {"food", "cafe", "transport", "shopping", "living", "medical", "other"};
    const double amounts[] = {84000, 45000, 31000, 22000, 15000, 6000, 2500};
    // Half of each amount falls on each of two April days, and four fifths of it on one day in
    // March. Food has 42000 on April 1 and 2 and 67200 on March 3; the seventh category lands on
    // April 13 and 14 and March 21. Each category thus stands 25 percent above March.
    for (int i = 0; i < 7; ++i) {
        addExpense(amounts[i] / 2, at(2025, 4, 1 + i * 2), false, QString::fromLatin1(ids[i]));
        addExpense(amounts[i] / 2, at(2025, 4, 2 + i * 2), false, QString::fromLatin1(ids[i]));
        addExpense(amounts[i] * 0.8, at(2025, 3, 3 + i * 3), false, QString::fromLatin1(ids[i]));
    }
    QStringList userData;
    for (const char* id : ids) userData << CategoryService::getNameSync(QString::fromLatin1(id));
    // Taken by position, one per pass, so the order must match kScreenshotLanguages, and a
    // language added there needs a currency here.
    const char* currencies[] = {"KRW", "JPY", "USD"};

    int index = 0;
    for (const auto& [language, code] : kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        AppTheme::apply(*qApp, false);
        QTemporaryDir prefsFolder;
        auto preferences = std::make_shared<Preferences>(prefsFolder.filePath(QStringLiteral("preferences.json")));
        preferences->setBool(CompareToggleNotifier::kPreferenceKey, true);
        // The old container goes with this assignment. The screens of the last pass are locals of
        // the loop body, so they are gone before the container they were built on.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(preferences),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QString::fromLatin1(currencies[index++])))});
        RecordingNavigator navigator;
        // Grabs first and checks the texts after, so a picture with stray Korean is still there to
        // look at. A failed assertion in here leaves the lambda, not the test.
        const auto save = [&](QWidget& widget, const QString& name) {
            for (int i = 0; i < 4; ++i) QApplication::processEvents();
            ASSERT_TRUE(widget.grab().toImage().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, QString::fromLatin1(code))));
            if (language != AppLanguage::Korean)
                EXPECT_EQ(koreanOutsideUserData(widget, userData), QStringList()) << name.toStdString() << code;
        };

        DesktopCategoryAnalysisScreen analysis(*container, &navigator);
        analysis.resize(1100, 1300);
        analysis.show();
        ASSERT_TRUE(processEventsUntil([&] { return !analysis.loading(); }));
        save(analysis, QStringLiteral("desktop_category_analysis"));

        DesktopCategoryDetailScreen detail(*container, QStringLiteral("food"));
        detail.resize(1100, 800);
        detail.show();
        ASSERT_TRUE(processEventsUntil([&] { return !detail.loading(); }));
        save(detail, QStringLiteral("desktop_category_detail"));

        // The inner wait gets the service, the outer one its analysis. Despite the variable's name
        // this is the last month's. The panel takes figures and period separately, so this filter
        // and the March range below must agree.
        const Result<CategoryAnalysisEntity> week =
            awaitTask(awaitTask(container->future(categoryAnalysisServiceFutureProvider))->getAnalysis(std::nullopt, stats::PeriodFilter::lastMonth));
        ASSERT_TRUE(week.isSuccess());
        DesktopPeriodCategoryPanel period(*container, week.value(),
                                          StatsPeriodService::resolve(StatsPeriodMode::monthly, at(2025, 3, 1), clock.now()), &navigator);
        period.resize(360, 420);
        period.show();
        save(period, QStringLiteral("desktop_period_category_panel"));

        DesktopCategoryAnalysisPanel monthly(*container, 2025, 4, 0, &navigator);
        monthly.resize(360, 460);
        monthly.show();
        ASSERT_TRUE(processEventsUntil([&] { return monthly.body() && !monthly.compareSwitch()->isHidden(); }));
        // A row takes kChangeMs to show a change; the extra 50 ms keep the picture from catching
        // it halfway.
        QTest::qWait(DesktopCompactCategoryRow::kChangeMs + 50);
        save(monthly, QStringLiteral("desktop_category_analysis_panel"));
    }
}

INSTANTIATE_TEST_SUITE_P(Seoul, DesktopCategoryScreensScreenshotTest, ::testing::Values("Asia/Seoul"), statsZoneName);

}  // namespace
}  // namespace quillet::test
