/*
 * Opens the budget settings screen with its outside dependencies replaced, and gives tests the
 * helpers to drive it. A test fills the stores and other members first and then calls open(),
 * which builds the provider container on first use and waits until the screen has loaded. Actions
 * that open a dialog go through start(), after which waitFor() finds the dialog. All screens of a
 * test share the one container, and the fixture owns everything it refers to.
 */
#pragma once

#include "base/fire_and_forget.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/budget/domain/basic_budget_store_provider.h"
#include "features/budget/presentation/budget_settings_view_model.h"
#include "features/budget/presentation/desktop/basic_budget_settings_screen.h"
#include "features/notification/domain/reminder_service_providers.h"
#include "features/stats/presentation/cycle_label_helper.h"
#include "platform/clock/fake_clock.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "support/await_task.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"
#include "theme/app_theme.h"
#include "widgets/snack_message.h"

#include "fake_basic_budget_store.h"
#include "support/recording_notification_facility.h"
#include "support/visible_dialog.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace quillet::test {

// The basic budget screen over in-memory stores, one per ledger, on a fake
// clock and the real cycle service.
class BasicBudgetScreenTest : public ::testing::Test {
protected:
    BasicBudgetScreenTest() {
        AppTheme::apply(*qApp, false);
        // Marks the guide as already seen before any screen exists, so that it does not get in the
        // way of a test. Members are initialised before this body runs, so preferences is usable
        // here.
        preferences->setBool(QStringLiteral("budget_guide_seen_v1"), true);
    }

    // Built on the first call and reused afterwards. The preferences pointer and the currency are
    // read at that moment, so currencyCode must be changed before the first call to this or
    // open(); a later change has no effect.
    ProviderContainer& container() {
        if (!_container) {
            _container = std::make_unique<ProviderContainer>(std::vector<Override>{
                sharedPreferencesProvider.overrideWithValue(preferences),
                currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(currencyCode)),
                basicBudgetStoreProvider.overrideWith([this](Ref&, const LedgerRef& ledger) -> std::shared_ptr<BasicBudgetStore> {
                    // The store members are read when the provider is built, not when the
                    // container is.
                    return ledger.isShared() ? sharedStore : personalStore;
                }),
                morningReminderServiceProvider.overrideWith([this](Ref&) {
                    return std::make_shared<MorningReminderService>(reminderNotifications, notificationSettings);
                }),
                allCyclesProvider.overrideWith([this](Ref&) -> QCoro::Task<QList<BudgetCycle>> {
                    ++cycleListings;
                    // Completes at once with no cycles, so listing them adds no wait to a test.
                    co_return QList<BudgetCycle>{};
                }),
            });
        }
        return *_container;
    }
    // Hands ownership to the caller. The screen refers to the fixture's container, so it has to be
    // destroyed before the fixture, as a local in a test body is.
    std::unique_ptr<BasicBudgetSettingsScreen> open(LedgerRef ledger = LedgerRef::personal(), bool readOnly = false) {
        auto screen = std::make_unique<BasicBudgetSettingsScreen>(container(), ledger,
                                                                  ledger.isShared() ? QStringLiteral("Family") : QString(), readOnly);
        screen->resize(720, 900);
        screen->show();
        // Loading happens in steps: the state must be loaded and its category budgets finished
        // too. EXPECT is used because ASSERT cannot return from a function with a result, so after
        // a failed wait the screen is still returned.
        EXPECT_TRUE(processEventsUntil([&] { return loaded(*screen) && !loaded(*screen)->isCategoryBudgetsLoading; }));
        return screen;
    }
    // Null until the view model reaches its loaded state. The pointer leads into that state, so
    // fetch it again after an action instead of keeping it.
    static const BudgetSettingsLoaded* loaded(BasicBudgetSettingsScreen& screen) {
        return std::get_if<BudgetSettingsLoaded>(&screen.viewModel()->state());
    }
    // Gives an empty string when there is no message or it is hidden. The search starts at the
    // window, as the message need not be a child of the screen itself.
    static QString snackText(QWidget& screen) {
        auto* snack = screen.window()->findChild<SnackMessage*>(QStringLiteral("snack_message"));
        return snack && snack->isVisible() ? snack->text() : QString();
    }
    template <typename Dialog>
    static Dialog* waitFor(QWidget& parent) {
        return visibleDialog<Dialog>(parent);
    }
    // Starts an action and lets it run up to its first wait.
    static void start(QCoro::Task<void> task) {
        // The task is not awaited, because an action that opens a dialog would not finish until
        // the test closes that dialog.
        fireAndForget(std::move(task));
        QApplication::processEvents();
    }

    ScopedLanguage english{AppLanguage::English};
    FakeClock clock{QDateTime(QDate(2025, 4, 15), QTime(12, 0))};
    // Declared before preferences, whose file path is taken from it during initialisation.
    TempDir folder;
    std::shared_ptr<Preferences> preferences = std::make_shared<Preferences>(folder.file(QStringLiteral("prefs.json")));
    QString currencyCode = QStringLiteral("KRW");
    std::shared_ptr<FakeBasicBudgetStore> personalStore = std::make_shared<FakeBasicBudgetStore>();
    std::shared_ptr<FakeBasicBudgetStore> sharedStore = std::make_shared<FakeBasicBudgetStore>();
    int cycleListings = 0;  // builds of allCyclesProvider
    // The morning reminder that a personal save plans again.
    std::shared_ptr<RecordingNotificationFacility> reminders = std::make_shared<RecordingNotificationFacility>();
    // Built from reminders, so it must stay below that member.
    NotificationService reminderNotifications{reminders};
    std::shared_ptr<InMemoryNotificationSettings> notificationSettings = std::make_shared<InMemoryNotificationSettings>();

private:
    // Declared last and therefore destroyed first, while the stores, settings and clock used by
    // its overrides still exist.
    std::unique_ptr<ProviderContainer> _container;
};

}  // namespace quillet::test
