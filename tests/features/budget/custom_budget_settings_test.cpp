/*
 * Drives the custom budget settings screen: intents and button clicks reach its view model, which
 * calls an in-memory store, and the tests read the outcome from widgets, view model state, store
 * writes and recorded analytics. The provider container swaps in that store and a fixed currency,
 * and the clock stands at 15 April 2025. A test fills the store before it opens the body, unless
 * the loaded list is meant to lag behind the store. Tasks must be awaited or events settled before
 * the outcome is read.
 */
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "features/budget/domain/custom_budget_store_provider.h"
#include "features/budget/presentation/custom_budget_save_failure.h"
#include "features/budget/presentation/custom_budget_settings_view_model.h"
#include "features/budget/presentation/desktop/custom_budget_edit_sheet.h"
#include "features/budget/presentation/desktop/custom_budget_settings_body.h"
#include "in_memory_ledger_stores.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/await_task.h"
#include "support/recorded_analytics.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"
#include "widgets/snack_message.h"

#include <QApplication>
#include <QLabel>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::InMemoryCustomBudgetStore;
using test::processEventsUntil;

CustomBudgetEntity budget(const QString& id, qint64 amount, CustomBudgetPeriodType type = CustomBudgetPeriodType::monthly) {
    CustomBudgetEntity made;
    made.id = id;
    made.name = QStringLiteral("Budget ") + id;
    made.amount = amount;
    // The fixture's store has no category with the id gone, which shows what becomes of an id that
    // cannot be turned into a name.
    made.categoryIds = {QStringLiteral("food"), QStringLiteral("gone")};
    made.periodType = type;
    made.startDate = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
    return made;
}

CustomBudgetStatusEntity statusOf(const CustomBudgetEntity& of) {
    CustomBudgetStatusEntity status;
    status.budget = of;
    status.periodStart = QDateTime(QDate(2025, 4, 1), QTime(0, 0));
    status.periodEnd = QDateTime(QDate(2025, 4, 30), QTime(23, 59, 59, 999));
    status.amount = of.amount;
    status.carryOver = 50000;  // carry-over does not count toward the sum
    return status;
}

class CustomBudgetSettingsTest : public ::testing::Test {
protected:
    CustomBudgetSettingsTest() {
        AppTheme::apply(*qApp, false);
        store->categories = {test::ledgerCategory("food", "Food"), test::ledgerCategory("cafe", "Cafe")};
    }

    std::unique_ptr<CustomBudgetSettingsBody> openBody() {
        container.flushDisposals();  // a body of an earlier case releases its view model first
        auto body = std::make_unique<CustomBudgetSettingsBody>(container, LedgerRef::shared("group-1"));
        body->resize(640, 720);
        body->show();
        test::settleEvents();
        return body;
    }
    // Null while the view model is in another state. The pointer leads into that state, so take it
    // anew after an intent instead of keeping it.
    const CustomBudgetSettingsLoaded* loaded(CustomBudgetSettingsBody& body) {
        return std::get_if<CustomBudgetSettingsLoaded>(&body.viewModel()->state());
    }

    test::ScopedLanguage english{AppLanguage::English};
    FakeClock clock{QDateTime(QDate(2025, 4, 15), QTime(12, 0))};
    test::RecordedAnalytics analytics;
    // Declared before the container and so destroyed after it. The factory below reads it through
    // this when the container asks for a store, and hands out the same one for whichever ledger
    // id.
    std::shared_ptr<InMemoryCustomBudgetStore> store = std::make_shared<InMemoryCustomBudgetStore>();
    ProviderContainer container{
        {currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))),
         sharedCustomBudgetStoreFactoryProvider.overrideWithValue(
             [this](ProviderContainer&, const QString&) -> std::shared_ptr<CustomBudgetStore> { return store; })}};
};

// The warning needs a sum above the monthly budget, and a missing budget or one of 0 sets no
// limit. The equal case also guards the carry-over: 300000 + 300000 = 600000 stays quiet, but with
// two carry-overs of 50000 it would be 700000 and warn.
TEST_F(CustomBudgetSettingsTest, TheSumWarningShowsOnlyWhenTheCurrentPeriodsExceedTheMonthlyBudget) {
    struct Case {
        const char* name;
        std::optional<qint64> monthly;
        bool endedOneOff;
        bool warns;
    };
    const Case cases[] = {
        {"two of 300,000 over 500,000", 500000, false, true},
        {"two of 300,000 over 600,000: equal is no warning", 600000, false, false},
        {"no monthly budget", std::nullopt, false, false},
        {"a monthly budget of 0", 0, false, false},
        {"an ended one-off has no period and counts out", 500000, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CustomBudgetEntity first = budget("a", 300000);
        const CustomBudgetEntity second = budget("b", 300000, c.endedOneOff ? CustomBudgetPeriodType::oneOff
                                                                            : CustomBudgetPeriodType::monthly);
        store->budgets = {first, second};
        store->statuses = {statusOf(first)};
        // An ended one-off stays in the list but has no status, so the sum is 300000 against
        // 500000 while its card still shows.
        if (!c.endedOneOff) store->statuses << statusOf(second);
        store->monthlyBudget = c.monthly;
        auto body = openBody();
        ASSERT_TRUE(loaded(*body));
        EXPECT_EQ(body->findChild<QWidget*>("custom_budget_sum_warning") != nullptr, c.warns);
        EXPECT_TRUE(body->findChild<QWidget*>("custom_budget_card_a"));
        EXPECT_TRUE(body->findChild<QWidget*>("custom_budget_card_b"));
    }
}

TEST_F(CustomBudgetSettingsTest, AFailedSaveKeepsTheListAndShowsTheLocalisedTextOnce) {
    store->budgets = {budget("a", 100000)};
    auto body = openBody();
    // The store refuses the create with a code in front of the text. The list must stay as it was
    // loaded, without the new budget, and analytics must hear of no change.
    store->fail("create", "duplicate_unique: create custom budget");
    test::awaitTask(body->viewModel()->onIntent(CreateCustomBudget{budget("new", 5000)}));
    test::settleEvents();
    EXPECT_EQ(loaded(*body)->saveErrorMessage, std::nullopt);  // cleared once shown, so shown once
    EXPECT_EQ(loaded(*body)->items.size(), 1);
    EXPECT_FALSE(loaded(*body)->isSaving);
    auto* snack = body->window()->findChild<SnackMessage*>();
    ASSERT_TRUE(snack);
    EXPECT_EQ(snack->text(), "A custom budget with this name already exists. Use a different name.");
    EXPECT_EQ(analytics.count("custom_budget_changed"), 0);

    // The code at the front decides the text: not_authorized wins over a duplicate_unique further
    // along. A message without a known code gets the general text for a failed save.
    EXPECT_EQ(localizeCustomBudgetSaveFailure(AppLanguage::Korean, "not_authorized: duplicate_unique: x"),
              "이 작업은 소유자와 관리자만 할 수 있어요.");
    EXPECT_EQ(localizeCustomBudgetSaveFailure(AppLanguage::Japanese, "커스텀 예산 생성 실패: disk"),
              "カスタム予算を保存できませんでした。");
}

TEST_F(CustomBudgetSettingsTest, ADeleteReportsTheBudgetEvenWhenOnlyTheStoreStillHasIt) {
    auto body = openBody();
    ASSERT_TRUE(loaded(*body));
    store->budgets = {budget("late", 70000)};  // arrived after the list was loaded
    // The loaded list is empty, so the name and categories in the event have to come from the
    // store. The id food becomes the name Food, while gone matches no category and stays an id.
    test::awaitTask(body->viewModel()->onIntent(DeleteCustomBudget{"late"}));
    ASSERT_EQ(analytics.count("custom_budget_changed"), 1);
    const Json event = analytics.named("custom_budget_changed")[0];
    EXPECT_EQ(event["action"], "deleted");
    EXPECT_EQ(event["name"], "Budget late");
    EXPECT_EQ(event["category_names"], Json::array({"Food", "gone"}));
    EXPECT_EQ(event["ledger_scope"], "shared");
    EXPECT_TRUE(!event.contains("apply_mode") || event["apply_mode"].is_null());
    // This id is in neither the list nor the store, so there is nothing to report and the count
    // stays at 1.
    test::awaitTask(body->viewModel()->onIntent(DeleteCustomBudget{"nowhere"}));
    EXPECT_EQ(analytics.count("custom_budget_changed"), 1);

    // A shared ledger that cannot load says so in its own words.
    store->fail("getBudgets", "not_authorized: list");
    test::awaitTask(body->viewModel()->onIntent(LoadCustomBudgets{}));
    EXPECT_EQ(body->findChild<QLabel*>("custom_budget_error_text")->text(), "Could not load separate ledger information.");
}

TEST_F(CustomBudgetSettingsTest, TheEditSheetsResultBecomesOneStoreCall) {
    store->budgets = {budget("a", 100000)};
    store->statuses = {statusOf(store->budgets[0])};
    auto body = openBody();
    const int versionBefore = container.read(expenseDataVersionProvider);
    // The task waits for the sheet, so it is held here and awaited after the click. Awaiting it at
    // once would block the steps that fill in and save the sheet.
    auto editing = body->openEditor(store->budgets[0]);
    test::settleEvents();
    auto* sheet = body->findChild<CustomBudgetEditSheet*>();
    ASSERT_TRUE(sheet);
    QLineEdit* amount = sheet->findChild<QLineEdit*>("custom_budget_amount");
    // Selecting the old text makes the typed digits replace it instead of adding to it.
    amount->selectAll();
    QTest::keyClicks(amount, "90000");
    sheet->save();
    test::settleEvents();
    auto* dialog = sheet->findChild<QDialog*>("budget_choice_dialog");
    ASSERT_TRUE(dialog);
    dialog->findChild<QPushButton*>("budget_choice_yes")->click();  // this period
    test::awaitTask(std::move(editing));
    ASSERT_EQ(store->writes.size(), 1u);
    EXPECT_EQ(store->writes[0].operation, "update");
    EXPECT_EQ(store->writes[0].amount, 90000);
    EXPECT_EQ(store->lastApplyMode, CustomBudgetApplyMode::currentPeriod);
    ASSERT_EQ(analytics.count("custom_budget_changed"), 1);
    EXPECT_EQ(analytics.named("custom_budget_changed")[0]["apply_mode"], "current_period");
    // One saved edit must raise the version by a single step.
    EXPECT_EQ(container.read(expenseDataVersionProvider), versionBefore + 1);
    EXPECT_EQ(loaded(*body)->items[0].budget.amount, 90000);
}

}  // namespace
}  // namespace quillet
