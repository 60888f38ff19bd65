/*
 * Sets up what the page tests share: a database, a fixed clock, recorded analytics and a budget of
 * 500000. A test prepares the row and the facility first, then calls open(), which creates the
 * container on first use and returns once loading has ended. Results are read back from the row
 * itself rather than from the page.
 */
#pragma once

#include "core/currency/currency_provider.h"
#include "core/database/database.h"
#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "features/budget/domain/budget_repository_provider.h"
#include "features/notification/presentation/desktop/desktop_notification_settings_screen.h"
#include "features/notification/presentation/notification_settings_view_model.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/database_test_env.h"
#include "support/recorded_analytics.h"
#include "support/scratch_preferences.h"
#include "support/scripted_budget_repository.h"
#include "theme/app_theme.h"

#include "support/recording_notification_facility.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace quillet::test {

// The notification settings page over a real database file, a budget that is
// set, and the application's notification service with the desktop's missing
// facility unless a test installs a recording one.
class NotificationSettingsPageTest : public ::testing::Test {
protected:
    NotificationSettingsPageTest() {
        // Waiting here means db() can dereference openDatabase() straight away in any test.
        awaitTask(ExpenseDatabase::instance().database());
        AppTheme::apply(*qApp, false);
        BudgetEntity budget;
        budget.monthlyBudget = 500000;
        budgets->current = Success<std::optional<BudgetEntity>>{budget};
    }
    ~NotificationSettingsPageTest() override {
        // The container goes first, while the database, clock and analytics members still exist;
        // the events it leaves behind then run before those are destroyed.
        _container.reset();
        QApplication::processEvents();
    }

    Database& db() { return *ExpenseDatabase::instance().openDatabase(); }
    // An update, not an insert: it changes nothing unless row 1 already exists.
    void store(const NotificationSettings& settings) {
        db().update(QStringLiteral("notification_settings"), settings.toMap(), QStringLiteral("id = 1"));
    }
    // Row 1 must exist, since the query result is dereferenced unchecked.
    NotificationSettings stored() {
        return NotificationSettings::fromMap(
            *db().queryFirst(QStringLiteral("SELECT * FROM notification_settings WHERE id = 1")));
    }
    // The caller shares the facility that is installed, so it can read the calls; the installation
    // lasts as long as the fixture.
    std::shared_ptr<RecordingNotificationFacility> installRecordingFacility(bool grants = true) {
        auto facility = std::make_shared<RecordingNotificationFacility>();
        facility->grants = grants;
        _facility = std::make_unique<ScopedNotificationFacility>(facility);
        return facility;
    }

    ProviderContainer& container() {
        if (!_container) {
            _container = std::make_unique<ProviderContainer>(std::vector<Override>{
                sharedPreferencesProvider.overrideWithValue(scratchPreferences()),
                appLocaleProvider.overrideWithValue(QLocale(QLocale::English, QLocale::UnitedStates)),
                budgetRepositoryProvider.overrideWithValue(budgets),
            });
        }
        return *_container;
    }
    std::unique_ptr<DesktopNotificationSettingsScreen> open() {
        auto screen = std::make_unique<DesktopNotificationSettingsScreen>(container());
        screen->resize(900, 760);
        screen->show();
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(processEventsUntil([&] { return !screen->isShowingProgress(); }));
        QApplication::processEvents();
        return screen;
    }

    DatabaseTestEnv env;
    // A Wednesday, an hour before the 09:00 reminder; the dates the tests expect are counted from
    // here.
    FakeClock clock{QDateTime(QDate(2025, 3, 12), QTime(8, 0))};
    RecordedAnalytics analytics;
    std::shared_ptr<ScriptedBudgetRepository> budgets = std::make_shared<ScriptedBudgetRepository>();

private:
    std::unique_ptr<ScopedNotificationFacility> _facility;
    std::unique_ptr<ProviderContainer> _container;
};

}  // namespace quillet::test
