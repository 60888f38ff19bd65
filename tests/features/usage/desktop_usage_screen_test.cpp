/*
 * Tests the usage page and its cards on top of an AppConfigService that talks to the development
 * backend. Tests record AI uses or change settings directly in the backend, open a page, wait for
 * its load to end, and compare the labels, bar and colours with the numbers they set. The
 * backend's request log shows when the page really asked and when it did not. Further tests cover
 * a failing backend, a page closed during its load, and the figures of UsageCard without any
 * backend.
 */
#include "features/usage/presentation/desktop/desktop_usage_screen.h"

#include "analytics_and_usage_backend.h"
#include "features/usage/presentation/widgets/ad_bonus_card.h"
#include "features/usage/presentation/widgets/usage_card.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "services/device/device_id_service.h"
#include "services/usage/ad_service.h"
#include "services/usage/app_config_service.h"
#include "support/dev_backend_fixture.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"
#include "theme/app_colors.h"
#include "widgets/snack_message.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Gives each test its own service, client, preference file and device id, since gtest builds a new
// fixture object per test. Only the AdService is a shared instance.
class DesktopUsageScreenTest : public test::DevBackendFixture {
protected:
    // Preferences come before the device id service that is built on them. The service under test
    // is connected last, with raw pointers to the client and the device id service, which the
    // fixture keeps alive.
    void SetUp() override {
        DevBackendFixture::SetUp();
        preferences = std::make_shared<Preferences>(dir.file(QStringLiteral("prefs.json")));
        deviceIds = std::make_unique<DeviceIdService>(preferences);
        client = newClient();
        service.setBackendClient(client.get());
        service.setPreferences(preferences);
        service.setDeviceIdService(deviceIds.get());
    }
    // Counts requests that reached the backend, so an answer served from the service's cache would
    // leave the number unchanged.
    int usageCalls() { return backend().requestLog().count("POST", QStringLiteral("/rest/v1/rpc/get_current_usage")); }
    // Records the uses under the same device id that the service was given, so they come back in
    // its next usage answer. This does not add to usageCalls().
    void useAi(int count) { devbackend::recordAiUsage(backend(), QString(), deviceIds->getDeviceId(), count); }
    // Returns a visible page whose first load has ended; opening alone starts that load. The wait
    // uses EXPECT because the fatal ASSERT macros return no value and cannot be used in a function
    // that returns one.
    std::unique_ptr<DesktopUsageScreen> openedScreen() {
        auto screen = std::make_unique<DesktopUsageScreen>(service, AdService::instance());
        screen->resize(720, 760);
        screen->show();
        EXPECT_TRUE(test::processEventsUntil([&] { return !screen->isLoading(); }));
        return screen;
    }

    FakeClock clock;
    test::TempDir dir;
    std::shared_ptr<Preferences> preferences;
    std::unique_ptr<DeviceIdService> deviceIds;
    std::unique_ptr<BackendClient> client;
    // Declared last so that it is destroyed first, while the client and device id service it
    // points to still exist.
    AppConfigService service;
};

TEST_F(DesktopUsageScreenTest, EveryOpeningAndEveryRefreshAsksTheBackend) {
    test::ScopedLanguage english(AppLanguage::English);
    // Two uses meet the daily base of 2, so the fill is 2 / 2 = 1.0 and nothing remains for today.
    useAi(2);
    auto first = openedScreen();
    EXPECT_EQ(usageCalls(), 1);
    // Used up: the chip and the full bar turn red, the allowance has no bonus.
    UsageCard* daily = first->dailyCard();
    EXPECT_EQ(daily->remainingChip()->text(), "0 remaining");
    EXPECT_TRUE(daily->remainingChip()->styleSheet().contains(AppColors::danger.name()));
    EXPECT_DOUBLE_EQ(daily->fill(), 1.0);
    EXPECT_EQ(daily->barColour(), AppColors::danger);
    EXPECT_EQ(daily->usedLabel()->text(), "2 used");
    EXPECT_EQ(daily->allowanceLabel()->text(), "Total 2");
    // The same two uses also count for the month: 30 - 2 = 28 remain, so this chip keeps the
    // success colour.
    EXPECT_EQ(first->monthlyCard()->remainingChip()->text(), "28 remaining");
    EXPECT_TRUE(first->monthlyCard()->remainingChip()->styleSheet().contains(AppColors::success.name()));
    // Within the service's five minutes, a second page and F5 still ask.
    auto second = openedScreen();
    EXPECT_EQ(usageCalls(), 2);
    QTest::keyClick(second.get(), Qt::Key_F5);
    // The key press is handled inside keyClick, so the load is already under way here, before any
    // waiting.
    EXPECT_TRUE(second->isLoading());
    EXPECT_TRUE(second->dailyCard()->isVisible());  // the cards stay while it runs
    // Lets the F5 load end before the button starts another, so that each refresh is counted by
    // itself.
    ASSERT_TRUE(test::processEventsUntil([&] { return !second->isLoading(); }));
    second->findChild<QToolButton*>(QStringLiteral("usageRefreshButton"))->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return !second->isLoading(); }));
    // Two openings, one F5 and one button press make four requests.
    EXPECT_EQ(usageCalls(), 4);
}

TEST_F(DesktopUsageScreenTest, ABonusFillsTheBarOutOfLimitPlusBonus) {
    test::ScopedLanguage english(AppLanguage::English);
    await(service.grantAdBonus());  // +3 today and this month
    useAi(1);
    auto screen = openedScreen();
    UsageCard* daily = screen->dailyCard();
    // One use out of 2 + 3 gives 1 / 5 = 0.2, and 5 - 1 = 4 remain. Measured against the base
    // limit alone, the bar would stand at 0.5.
    EXPECT_DOUBLE_EQ(daily->fill(), 0.2);
    EXPECT_EQ(daily->allowanceLabel()->text(), "Base 2 + Bonus 3");
    EXPECT_EQ(daily->remainingChip()->text(), "4 remaining");
    EXPECT_EQ(daily->barColour(), QColor(0x3B, 0x82, 0xF6));
}

TEST(UsageCardTest, FillAndTextsAsATable) {
    // The figures are, in order, the used count, the limit, the bonus and the remaining count; in
    // the second row 2 + 3 - 1 = 4 remain. The allowance text also labels a failing fill.
    struct Case { UsageCard::Figures figures; double fill; const char* allowance; };
    const Case cases[] = {
        {{2, 2, 0, 0}, 1.0, "Total 2"},
        {{1, 2, 3, 4}, 0.2, "Base 2 + Bonus 3"},
        {{5, 0, 0, 0}, 0.0, "Total 0"},    // no allowance: an empty bar whatever the count
        {{9, 2, 0, 0}, 1.0, "Total 2"},    // more used than allowed stays full
        {{0, 30, 0, 30}, 0.0, "Total 30"},
    };
    test::ScopedLanguage english(AppLanguage::English);
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(UsageCard::fillFraction(c.figures), c.fill) << c.allowance;
        EXPECT_EQ(UsageCard::allowanceText(c.figures.limit, c.figures.bonus), c.allowance);
    }
    // The language scopes overlap: the newest one decides the texts while the earlier ones are
    // still alive, and they end in reverse order.
    test::ScopedLanguage korean(AppLanguage::Korean);
    EXPECT_EQ(UsageCard::remainingText(3), "3회 남음");
    EXPECT_EQ(UsageCard::allowanceText(2, 3), "기본 2 + 보너스 3회");
    test::ScopedLanguage japanese(AppLanguage::Japanese);
    EXPECT_EQ(UsageCard::remainingText(3), "残り3回");
    EXPECT_EQ(UsageCard::usedText(1), "1回使用");
}

TEST_F(DesktopUsageScreenTest, AdRewardsShowTheBonusCardAndAPressOnlySaysNoAdIsReady) {
    test::ScopedLanguage english(AppLanguage::English);
    auto plain = openedScreen();
    // The page itself is visible by now, so a false here means that the widget is hidden, not
    // merely that its window was never shown.
    EXPECT_FALSE(plain->bonusCard()->isVisible());
    EXPECT_FALSE(plain->watchAdButton()->isVisible());
    EXPECT_FALSE(plain->caption()->isVisible());

    // The setting changes in the backend, so a second page is opened to load it.
    devbackend::setAiUsageSettings(backend(), {.adRewardEnabled = true, .bonusPerWatch = 5});
    auto screen = openedScreen();
    ASSERT_TRUE(screen->bonusCard()->isVisible());
    EXPECT_EQ(screen->bonusCard()->perWatchLabel()->text(), "+5 per watch");
    EXPECT_EQ(screen->bonusCard()->dailyBonusLabel()->text(), "+0");
    EXPECT_EQ(screen->caption()->text(), "+5 per ad watched");
    EXPECT_EQ(screen->watchAdLabel()->text(), "Watch ad to recharge");
    // Copies the usage, so the later comparison is with the state before the press and not with
    // the same object.
    const RateLimitInfo before = *screen->usage();
    // Counts requests of every kind, so a bonus grant sent by the press would be noticed as well
    // as a usage reload.
    const int callsBefore = int(backend().requestLog().entries().size());
    screen->watchAdButton()->click();
    EXPECT_EQ(SnackMessage::of(screen.get())->text(), "Loading ad. Please try again shortly.");
    EXPECT_FALSE(screen->isAdLoading());
    EXPECT_EQ(*screen->usage(), before);
    EXPECT_EQ(int(backend().requestLog().entries().size()), callsBefore);
}

TEST_F(DesktopUsageScreenTest, ABackendFailureKeepsTheServicesLastUsageOnScreen) {
    test::ScopedLanguage english(AppLanguage::English);
    useAi(1);
    auto screen = openedScreen();
    EXPECT_EQ(screen->dailyCard()->usedLabel()->text(), "1 used");
    // Injected only after a successful load, so the service has a usage to fall back on. The
    // prefix covers the usage call along with the other calls under that path.
    backend().faults().inject(devbackend::FaultRule{.kind = devbackend::FaultKind::serverError,
                                                    .pathPrefix = QStringLiteral("/rest/v1/rpc/"), .status = 503});
    screen->loadUsage();
    ASSERT_TRUE(test::processEventsUntil([&] { return !screen->isLoading(); }));
    EXPECT_EQ(screen->dailyCard()->usedLabel()->text(), "1 used");
    // Still 2 - 1 = 1, from the load before the failure.
    EXPECT_EQ(screen->dailyCard()->remainingChip()->text(), "1 remaining");
}

TEST_F(DesktopUsageScreenTest, AnAnswerArrivingAfterThePageClosedIsDropped) {
    auto screen = std::make_unique<DesktopUsageScreen>(service, AdService::instance());
    screen->show();
    // The request must still be running when the page is destroyed; otherwise the test would not
    // reach the case it is about.
    ASSERT_TRUE(screen->isLoading());
    screen.reset();
    // The request still finishes; nothing is left to write to.
    ASSERT_TRUE(test::processEventsUntil([&] { return usageCalls() == 1 && service.cachedUsage().has_value(); }));
    // Runs what is still queued after the cache was filled, where a late write to the destroyed
    // page would happen.
    QApplication::processEvents();
}

// The page with and without ad rewards in the three languages, for a person
// to look at under the build folder.
TEST_F(DesktopUsageScreenTest, Screenshots) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/usage"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // One use leaves the daily bar partly filled in the pictures.
    useAi(1);
    for (const bool ads : {false, true}) {
        devbackend::setAiUsageSettings(backend(), {.adRewardEnabled = ads});
        for (const auto& [language, code] : test::kScreenshotLanguages) {
            test::ScopedLanguage scoped(language);
            // Opened after both the ad setting and the language are in place, so each picture
            // comes from a page built and loaded with them.
            auto screen = openedScreen();
            QApplication::processEvents();
            EXPECT_TRUE(screen->grab().save(
                QStringLiteral("%1/usage_%2_%3.png").arg(folder, ads ? "ads" : "plain", QLatin1String(code))));
        }
    }
}

}  // namespace
}  // namespace quillet
