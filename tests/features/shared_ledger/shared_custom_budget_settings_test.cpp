/*
 * Tests the custom budget settings of a shared group from the widget down to the backend, and then
 * the store and providers beneath it. Each account gets its own provider container, while both
 * share one local database and one backend. Edits go through the real sheet and its follow-up
 * question, so event processing and awaited tasks have to alternate in the right order. Results
 * are checked in the view model's state, in backend rows, in the data version and in the analytics
 * count.
 */
#include "base/json.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "features/budget/domain/custom_budget_store_provider.h"
#include "features/budget/presentation/custom_budget_settings_view_model.h"
#include "features/budget/presentation/desktop/custom_budget_edit_sheet.h"
#include "features/budget/presentation/desktop/custom_budget_settings_body.h"
#include "features/shared_ledger/data/shared_custom_budget_repository.h"
#include "features/shared_ledger/data/shared_ledger_data_overrides.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "shared_owner_and_member_group.h"
#include "support/await_task.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/recorded_analytics.h"
#include "support/scoped_language.h"
#include "support/scratch_preferences.h"
#include "theme/app_theme.h"
#include "widgets/snack_message.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The custom budget settings of a shared group over the real store, wired as
// start-up wires it, for its owner and a plain member.
class SharedCustomBudgetSettingsTest : public test::DevBackendFixture {
protected:
    // The theme is applied before a widget is built. The category is written straight to the
    // backend, so the body has to load it from there to show its name.
    void SetUp() override {
        DevBackendFixture::SetUp();
        AppTheme::apply(*qApp, false);
        owner = std::shared_ptr<BackendClient>(signedInClient(QStringLiteral("owner@example.com")));
        member = std::shared_ptr<BackendClient>(signedInClient(QStringLiteral("member@example.com")));
        group = test::sharedGroupOfOwnerAndMember(owner, member, local);
        backend().writeRow(QStringLiteral("sync_shared_categories"), Json{{"group_id", toStd(group)},
                                                                          {"cloud_id", "c-food"},
                                                                          {"name", "Food"},
                                                                          {"emoji", "restaurant"},
                                                                          {"sort_order", 0},
                                                                          {"is_default", 0},
                                                                          {"deleted_at", nullptr}});
    }
    // Builds on the shared ledger overrides and adds the account, fresh preferences and a fixed
    // currency. The body takes the container by reference, so a test declares the container first
    // and lets it outlive the body.
    std::unique_ptr<ProviderContainer> containerOf(const std::shared_ptr<BackendClient>& account) {
        std::vector<Override> overrides = sharedLedgerDataOverrides();
        overrides.push_back(backendClientProvider.overrideWithValue(account));
        overrides.push_back(sharedPreferencesProvider.overrideWithValue(test::scratchPreferences()));
        overrides.push_back(currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))));
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }
    // Loading is asynchronous, so events are processed until the loaded state appears. Callers
    // still check loaded(), since the wait itself reports nothing.
    std::unique_ptr<CustomBudgetSettingsBody> openBody(ProviderContainer& container) {
        auto body = std::make_unique<CustomBudgetSettingsBody>(container, LedgerRef::shared(group));
        body->resize(640, 720);
        body->show();
        test::processEventsUntil([&] { return loaded(*body) != nullptr; });
        return body;
    }
    // Null while the view model is in another state. The pointer leads into the current state, so
    // call this again after an intent instead of keeping the result.
    static const CustomBudgetSettingsLoaded* loaded(CustomBudgetSettingsBody& body) {
        return std::get_if<CustomBudgetSettingsLoaded>(&body.viewModel()->state());
    }
    // Rows of all groups are taken, which is enough because the tests here use a single group.
    // Sorting as text gives date order for year-month-day strings.
    QStringList liveHistoryDays() {
        QStringList days;
        for (const Json& row : backend().rows(QStringLiteral("sync_shared_custom_budget_history")))
            if (row["deleted_at"].is_null()) days << jsonString(row["effective_from"]);
        days.sort();
        return days;
    }
    // Opens the edit sheet on the budget, types the amount and answers the apply question.
    void editAmount(CustomBudgetSettingsBody& body, const CustomBudgetEntity& budget, const QString& amount, const char* answer) {
        // The editor is a task that finishes after the sheet is done, so it is started here, kept
        // while the sheet is operated and awaited at the end. Awaiting it at once would wait for
        // input that never comes.
        auto editing = body.openEditor(budget);
        test::processEventsUntil([&] { return body.findChild<CustomBudgetEditSheet*>() != nullptr; });
        auto* sheet = body.findChild<CustomBudgetEditSheet*>();
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_TRUE(sheet);
        QLineEdit* field = sheet->findChild<QLineEdit*>("custom_budget_amount");
        // Selects the old amount so that the typed digits replace it instead of being added to it.
        field->selectAll();
        QTest::keyClicks(field, amount);
        sheet->save();
        test::processEventsUntil([&] { return sheet->findChild<QDialog*>("budget_choice_dialog") != nullptr; });
        auto* dialog = sheet->findChild<QDialog*>("budget_choice_dialog");
        ASSERT_TRUE(dialog);
        // The answer is the object name of a button: yes applies the amount to the running period,
        // no to the next one.
        dialog->findChild<QPushButton*>(answer)->click();
        // Once this returns the edit has run to its end, so the caller can check the state and the
        // backend.
        test::awaitTask(std::move(editing));
    }

    // Declared first, so that the database environment is ready when local asks for the database
    // instance.
    test::DatabaseTestEnv env;
    // The refusal message is compared in English, so the language is fixed.
    test::ScopedLanguage english{AppLanguage::English};
    test::RecordedAnalytics analytics;
    FakeClock clock{QDateTime(QDate(2025, 3, 3), QTime(10, 0))};
    std::shared_ptr<SharedLedgerLocalDataSource> local = std::make_shared<SharedLedgerLocalDataSource>(ExpenseDatabase::instance());
    std::shared_ptr<BackendClient> owner, member;
    QString group;
};

// Follows one budget through its life: the owner creates it and edits it twice, a plain member
// fails to delete it, and the owner deletes it.
TEST_F(SharedCustomBudgetSettingsTest, TheBodyListsCreatesEditsAndDeletesAgainstTheBackend) {
    auto ownerContainer = containerOf(owner);
    auto body = openBody(*ownerContainer);
    ASSERT_TRUE(loaded(*body));
    EXPECT_TRUE(loaded(*body)->items.isEmpty());
    EXPECT_EQ(loaded(*body)->monthlyBudget, std::optional<qint64>(0));
    ASSERT_EQ(loaded(*body)->categories.size(), 1);
    EXPECT_EQ(loaded(*body)->categories[0].name, "Food");

    CustomBudgetEntity budget;
    budget.name = QStringLiteral("Groceries");
    budget.amount = 300000;
    budget.categoryIds = {QStringLiteral("c-food")};
    budget.startDate = QDateTime(QDate(2025, 1, 15), QTime(0, 0));
    test::awaitTask(body->viewModel()->onIntent(CreateCustomBudget{budget}));
    ASSERT_EQ(loaded(*body)->items.size(), 1);
    // A copy, because later intents replace the state that this item lives in.
    const CustomBudgetEntity stored = loaded(*body)->items[0].budget;
    EXPECT_FALSE(stored.id.isEmpty());
    ASSERT_TRUE(loaded(*body)->items[0].status);
    // The budget starts on the 15th and the clock stands at 3 March, so the running period began
    // on 15 February.
    EXPECT_EQ(loaded(*body)->items[0].status->periodStart, QDateTime(QDate(2025, 2, 15), QTime(0, 0)));
    EXPECT_TRUE(body->findChild<QWidget*>(QStringLiteral("custom_budget_card_") + stored.id));

    const int version = ownerContainer->read(expenseDataVersionProvider);
    editAmount(*body, stored, "350000", "budget_choice_yes");  // this period: from 15 February
    // Takes the budget from the current state, not from stored, so the second edit starts from
    // 350000 instead of the outdated 300000.
    editAmount(*body, loaded(*body)->items[0].budget, "400000", "budget_choice_no");  // the next: from 15 March
    EXPECT_EQ(liveHistoryDays(), QStringList({"2025-01-15", "2025-02-15", "2025-03-15"}));
    // Each saved edit raises the version by one.
    EXPECT_EQ(ownerContainer->read(expenseDataVersionProvider), version + 2);
    // The budget itself holds the newest amount, 400000. The status takes the amount valid in the
    // running period, which is still 350000 from the first edit.
    EXPECT_EQ(loaded(*body)->items[0].budget.amount, 400000);
    EXPECT_EQ(loaded(*body)->items[0].status->amount, 350000);  // the raise waits for the next period
    // One create and two edits.
    EXPECT_EQ(analytics.count("custom_budget_changed"), 3);

    // A plain member's delete is refused with the owners-and-admins message; the budget stays.
    auto memberContainer = containerOf(member);
    auto memberBody = openBody(*memberContainer);
    ASSERT_EQ(loaded(*memberBody)->items.size(), 1);
    // The attempt goes to the backend and is turned down there. The view model turns the refusal
    // into a message and keeps its list.
    test::awaitTask(memberBody->viewModel()->onIntent(DeleteCustomBudget{stored.id}));
    test::processEventsUntil([&] { return memberBody->window()->findChild<SnackMessage*>() != nullptr; });
    auto* snack = memberBody->window()->findChild<SnackMessage*>();
    ASSERT_TRUE(snack);
    EXPECT_EQ(snack->text(), "Only the owner and admins can do this.");
    EXPECT_EQ(loaded(*memberBody)->items.size(), 1);

    test::awaitTask(body->viewModel()->onIntent(DeleteCustomBudget{stored.id}));
    EXPECT_TRUE(loaded(*body)->items.isEmpty());
    // Three from before plus this delete. The member's refused attempt was not counted.
    EXPECT_EQ(analytics.count("custom_budget_changed"), 4);
}

// Below the settings page, failures keep the repository's own wording. The store returns it in a
// result, while the providers raise it as an exception.
TEST_F(SharedCustomBudgetSettingsTest, TheStoreAndTheGroupFamiliesPassTheRepositoryTextsOn) {
    auto ownerContainer = containerOf(owner);
    std::shared_ptr<CustomBudgetStore> store = ownerContainer->read(customBudgetStoreProvider(LedgerRef::shared(group)));
    const auto monthly = test::awaitTask(store->getMonthlyBudget());
    ASSERT_TRUE(monthly.isSuccess());
    EXPECT_EQ(monthly.value(), std::optional<qint64>(0));  // no budget row: 0, never none

    CustomBudgetEntity budget;
    budget.name = QStringLiteral("Trip");
    budget.amount = 90000;
    // From 1 to 9 March, so the period is running on the test's 3 March and a status exists.
    budget.periodType = CustomBudgetPeriodType::oneOff;
    budget.startDate = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
    budget.endDate = QDateTime(QDate(2025, 3, 9), QTime(0, 0));
    ASSERT_TRUE(test::awaitTask(store->create(budget)).isSuccess());
    const QList<CustomBudgetEntity> listed = test::awaitTask(ownerContainer->future(sharedCustomBudgetsProvider(group)));
    ASSERT_EQ(listed.size(), 1);
    const QList<CustomBudgetStatusEntity> statuses =
        test::awaitTask(ownerContainer->future(sharedCustomBudgetStatusesProvider(group)));
    ASSERT_EQ(statuses.size(), 1);
    // The end date is stored as midnight of 9 March, but the period lasts until that day's final
    // millisecond, so spending on the last day counts.
    EXPECT_EQ(statuses[0].periodEnd, QDateTime(QDate(2025, 3, 9), QTime(23, 59, 59, 999)));

    // Stays empty if nothing is thrown, so the comparison then fails instead of passing unnoticed.
    std::optional<QString> raised;
    try {
        test::awaitTask(ownerContainer->future(sharedCustomBudgetsProvider(QStringLiteral(" "))));
    } catch (const std::exception& error) {
        raised = QString::fromUtf8(error.what());
    }
    EXPECT_EQ(raised, QStringLiteral("Shared group id is required"));

    auto memberContainer = containerOf(member);
    std::shared_ptr<CustomBudgetStore> memberStore = memberContainer->read(customBudgetStoreProvider(LedgerRef::shared(group)));
    // The store hands on the raw text. The sentence about the owner and admins, shown in the
    // settings page, is made above this level.
    EXPECT_EQ(test::awaitTask(memberStore->deleteBudget(listed[0].id)).message(), "not_authorized: Failed to delete shared custom budget");
}

}  // namespace
}  // namespace quillet
