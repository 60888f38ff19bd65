/*
 * Checks the small pieces of state and the signals around the main window: stored toggles and
 * modes, the onboarding gate, tab refreshes and a few stateless helpers. Stored settings are
 * tested by writing through one object and reading the same file through a new one, so a value
 * held only in memory would not pass. Asynchronous calls are waited for before anything is
 * checked.
 */
#include "core/shell/compare_toggle_notifier.h"
#include "core/shell/onboarding_v2_gate_service.h"
#include "core/shell/shell_providers.h"
#include "core/theme/theme_mode_provider.h"
#include "features/budget/domain/budget_recommendation_service.h"
#include "features/gifticon/data/gifticon_path_helper.h"
#include "features/main/presentation/desktop_tab_refresh.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Each call builds a separate object on the same file in the given directory, which is how the
// tests imitate a restart of the app.
std::shared_ptr<Preferences> openPreferences(const test::TempDir& dir) {
    return std::make_shared<Preferences>(dir.file(QStringLiteral("prefs.json")));
}

TEST(ShellSignalsTest, CompareToggleFlipsAtOnceAndRemembersTheLastValue) {
    test::TempDir dir;
    auto preferences = openPreferences(dir);
    ProviderContainer container({sharedPreferencesProvider.overrideWithValue(preferences)});
    auto toggle = container.read(compareToggleProvider);
    EXPECT_FALSE(toggle->state());
    QList<bool> seen;
    // Collects each announced value, so a missing, repeated or swapped signal shows up in the
    // list.
    QObject::connect(toggle.get(), &CompareToggleNotifier::stateChanged, [&seen](bool v) { seen << v; });
    QCoro::waitFor(toggle->toggle());
    // Reads the file through a new object: the value must be on disk by the time the toggle task
    // ends.
    EXPECT_TRUE(Preferences(preferences->filePath()).boolValue(QStringLiteral("stats_compare_toggle")));
    QCoro::waitFor(toggle->toggle());
    EXPECT_EQ(seen, (QList<bool>{true, false}));
    EXPECT_EQ(Preferences(preferences->filePath()).getBool(QStringLiteral("stats_compare_toggle")), false);
    EXPECT_FALSE(CompareToggleNotifier(openPreferences(dir)).state());
}

TEST(ShellSignalsTest, OnboardingGateIsPendingOnlyForTheExactStatus) {
    ProviderContainer bare;
    // Without preferences the gate reports not pending instead of passing on the error that
    // reading them directly raises.
    EXPECT_FALSE(bare.read(onboardingV2PendingProvider));  // no preferences installed
    test::TempDir dir;
    for (const auto& [stored, pending] : std::vector<std::pair<QString, bool>>{
             {QStringLiteral("pending"), true}, {QStringLiteral("Pending"), false}, {QStringLiteral("done"), false}}) {
        auto preferences = openPreferences(dir);
        preferences->setString(QStringLiteral("onboarding_v2_status"), stored);
        // A container per status makes the provider work out its answer afresh for every value.
        ProviderContainer container({sharedPreferencesProvider.overrideWithValue(preferences)});
        EXPECT_EQ(container.read(onboardingV2PendingProvider), pending) << stored.toStdString();
    }
}

TEST(ShellSignalsTest, BudgetShareOfIncome) {
    EXPECT_DOUBLE_EQ(BudgetRecommendationService::calculatePercentage(0, 100), 0.6);
    EXPECT_DOUBLE_EQ(BudgetRecommendationService::calculatePercentage(-5, 100), 0.6);
    EXPECT_DOUBLE_EQ(BudgetRecommendationService::calculatePercentage(300, 450), 1.0);
    EXPECT_DOUBLE_EQ(BudgetRecommendationService::calculatePercentage(400, 100), 0.25);
    EXPECT_DOUBLE_EQ(BudgetRecommendationService::calculatePercentage(400, -100), 0.0);
}

TEST(ShellSignalsTest, GiftVoucherPurgeOnlyLogs) {
    test::LogCapture log;
    QCoro::waitFor(GifticonPathHelper::clearAllImages());
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("[GifticonPathHelper] clearAllImages: not initialized — skip")});
}

TEST(ShellSignalsTest, ThemeModeReadsOnlyExactNamesAndSwitchesBeforeWriting) {
    EXPECT_EQ(themeModeFromPreference(QStringLiteral("dark")), ThemeMode::dark);
    EXPECT_EQ(themeModeFromPreference(QStringLiteral("light")), ThemeMode::light);
    // Case matters: "Dark" is not a known name and falls back to the system mode, as a missing
    // value does.
    EXPECT_EQ(themeModeFromPreference(QStringLiteral("Dark")), ThemeMode::system);
    EXPECT_EQ(themeModeFromPreference(std::nullopt), ThemeMode::system);
    test::TempDir dir;
    auto preferences = openPreferences(dir);
    ThemeModeNotifier notifier(preferences);
    QCoro::waitFor(notifier.setMode(ThemeMode::dark));
    EXPECT_EQ(notifier.mode(), ThemeMode::dark);
    EXPECT_EQ(ThemeModeNotifier(openPreferences(dir)).mode(), ThemeMode::dark);
}

TEST(ShellSignalsTest, ATabRefreshesOncePerDataVersion) {
    ProviderContainer container;
    // Counts hook runs, because the returned flag alone would not show a hook that ran twice.
    int dashboardRefreshes = 0;
    container.read(desktopTabRefreshHooksProvider)->add(DesktopNavTab::dashboard, [&](ProviderContainer&) {
        ++dashboardRefreshes;
    });
    EXPECT_FALSE(refreshDesktopTabIfNeeded(container, 0));  // nothing changed yet
    notifyExpenseDataChanged(container);
    notifyExpenseDataChanged(container);
    // Two changes arrived since the last refresh, yet one run covers both: the tab records version
    // 2, so the next call finds nothing new.
    EXPECT_TRUE(refreshDesktopTabIfNeeded(container, 0));
    EXPECT_FALSE(refreshDesktopTabIfNeeded(container, 0));
    EXPECT_EQ(dashboardRefreshes, 1);
    EXPECT_EQ(container.read(lastRefreshedVersionProvider).value(0), 2);
    EXPECT_FALSE(refreshDesktopTabIfNeeded(container, 9));  // no such tab
}

}  // namespace
}  // namespace quillet
