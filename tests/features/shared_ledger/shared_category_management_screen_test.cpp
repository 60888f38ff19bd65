/*
 * Drives the desktop category management screen of a shared group as a user would, clicking its
 * tabs and running the event loop until content appears. A provider container supplies its data
 * from the development backend, with the client, preferences, currency and ledger access
 * overridden. Access is handed over ready with a single group, so another id leads to the
 * not-available notice. The tests open the screen, wait for the gate's content, and then check
 * which body and which add button are there.
 */
#include "features/shared_ledger/presentation/desktop/shared_category_management_screen.h"

#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/category/presentation/desktop/category_management_body.h"
#include "features/category/presentation/desktop/category_management_fab.h"
#include "features/category/presentation/widgets/income_category_management_view.h"
#include "features/shared_ledger/data/shared_ledger_data_overrides.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_pinned_page.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/state/provider_container.h"
#include "support/ready_shared_access.h"
#include "support/scoped_language.h"
#include "support/scratch_preferences.h"
#include "theme/app_theme.h"
#include "widgets/entry_type_tab_bar.h"
#include "widgets/page_header.h"

#include "shared_expense_test_env.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The category page of the group "Home" over the development backend, its
// owner signed in; the group holds one expense and one income category.
class SharedCategoryManagementTest : public test::SharedExpenseTestBase {
protected:
    void SetUp() override {
        SharedExpenseTestBase::SetUp();
        AppTheme::apply(*qApp, false);
        // Written before the container exists, so the first load of the income tab can already
        // find Salary.
        backend().writeRow(QStringLiteral("sync_shared_income_categories"),
                           Json{{"group_id", toStd(group)}, {"cloud_id", "i-salary"}, {"name", "Salary"}, {"sort_order", 0}, {"is_seed", 0}});
        std::vector<Override> overrides = sharedLedgerDataOverrides();
        overrides.push_back(backendClientProvider.overrideWithValue(me));
        overrides.push_back(sharedPreferencesProvider.overrideWithValue(test::scratchPreferences()));
        overrides.push_back(currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))));
        overrides.push_back(sharedLedgerAccessProvider.overrideWithValue(
            SharedLedgerAccess(test::readyAccess({group}, group, {{group, QStringLiteral("Home")}}))));
        // The overrides are moved into the container, so the list has to be complete by now.
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    // Returns once the gate has some content, be it the categories or the not-available notice.
    // The screen is built on the fixture's container; held as a local of the test body, it is gone
    // before the container is.
    std::unique_ptr<SharedCategoryManagementScreen> open(const QString& groupId) {
        auto screen = std::make_unique<SharedCategoryManagementScreen>(*container, groupId);
        screen->resize(720, 800);
        screen->show();
        test::processEventsUntil([&] { return screen->page()->gate()->content() != nullptr; });
        return screen;
    }
    // The body class has no meta-object of its own, so findChild cannot tell it from any widget.
    static CategoryManagementBody* body(QWidget& screen, bool income) {
        // The bodies are told apart by incomeView(), which is set for income and null for expense.
        // The result is nullptr while the wanted body is not in the widget tree, so a caller can
        // poll for it.
        for (QWidget* widget : screen.findChildren<QWidget*>())
            if (auto* found = dynamic_cast<CategoryManagementBody*>(widget); found && (found->incomeView() != nullptr) == income)
                return found;
        return nullptr;
    }
    static void switchTab(SharedCategoryManagementScreen& screen, bool income) {
        (income ? screen.tabs()->incomeTab() : screen.tabs()->expenseTab())->click();
        // A failed ASSERT leaves this helper only, not the test that called it.
        ASSERT_EQ(screen.showsIncome(), income);
        ASSERT_EQ(screen.tabs()->incomeSelected(), income);
    }

    // The tests compare English labels. Being declared before the container, this member is also
    // destroyed after it.
    test::ScopedLanguage english{AppLanguage::English};
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(SharedCategoryManagementTest, TheTabsShowTheGroupsExpenseAndIncomeCategoriesWithTheirAddButton) {
    // The id carries a blank on each side, so the page has to trim it to find the group in the
    // access list.
    const auto screen = open(QStringLiteral(" ") + group + QStringLiteral(" "));
    EXPECT_EQ(screen->page()->header()->title()->text(), QStringLiteral("Category Management"));
    ASSERT_TRUE(body(*screen, false));
    ASSERT_TRUE(screen->fab());
    EXPECT_EQ(screen->fab()->objectName(), QStringLiteral("category_add_fab"));

    switchTab(*screen, true);
    IncomeCategoryManagementView* income = nullptr;
    // The body, its view and the loaded list can arrive one after another, so each is tested
    // before it is used, and the wait ends only when Salary is listed. The pointer is looked up
    // afresh on each pass instead of being kept from an earlier one.
    ASSERT_TRUE(test::processEventsUntil([&] {
        CategoryManagementBody* incomeBody = body(*screen, true);
        income = incomeBody ? incomeBody->incomeView() : nullptr;
        if (!income || !income->shown()) return false;
        for (const IncomeCategory& category : *income->shown())
            if (category.name == QStringLiteral("Salary")) return true;
        return false;
    }));
    ASSERT_TRUE(screen->fab());
    // The income tab brings an add button of its own, told from the expense one by its object
    // name.
    EXPECT_EQ(screen->fab()->objectName(), QStringLiteral("income_category_add_fab"));
    EXPECT_TRUE(screen->fab()->isVisible());
}

TEST_F(SharedCategoryManagementTest, ALeftGroupShowsNotAvailableWithoutAddButtonAndTheTabsStillSwitch) {
    // This id is not in the access list that the fixture hands over.
    const auto screen = open(QStringLiteral("g-left"));
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("shared_ledger_gate_not_available")));
    EXPECT_FALSE(screen->fab());
    switchTab(*screen, true);
    // The content is dereferenced next, so it is waited for again after the switch.
    test::processEventsUntil([&] { return screen->page()->gate()->content() != nullptr; });
    EXPECT_TRUE(screen->page()->gate()->content()->objectName() == QStringLiteral("shared_ledger_gate_not_available"));
    EXPECT_FALSE(screen->fab());
    // Going back to the expense tab must not bring an add button either.
    switchTab(*screen, false);
    EXPECT_FALSE(screen->fab());
}

}  // namespace
}  // namespace quillet
