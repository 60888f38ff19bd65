#include "app/main_window.h"
#include "app/navigator/desktop_navigator.h"
#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "features/budget/presentation/desktop/category_budget_settings_body.h"
#include "features/budget/presentation/desktop/category_budget_settings_page.h"
#include "features/budget/presentation/desktop/category_budget_tile.h"
#include "features/category/presentation/desktop/category_management_page.h"
#include "platform/prefs/preferences.h"
#include "support/database_test_env.h"
#include "support/scripted_session_view_models.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::processEventsUntil;

void clickCentre(QWidget* widget) {
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

template <typename Page>
Page* topPage(DesktopNavigator& navigator) {
    return dynamic_cast<Page*>(navigator.topScreen());
}

// The road a user takes in the running application: the More tab's item
// opens the personal category budgets, whose last row opens the category
// page; its back arrow returns to the budgets.
TEST(CategoryBudgetReachTest, TheMoreTabLeadsToCategoryBudgetsAndOnToTheCategoryPage) {
    test::DatabaseTestEnv env;
    test::awaitTask(ExpenseDatabase::instance().database());
    ProviderContainer container(
        {sharedPreferencesProvider.overrideWithValue(
             std::make_shared<Preferences>(env.folder() + QStringLiteral("/preferences.json"))),
         desktopSessionViewModelProvider.overrideWithValue(std::make_shared<test::ScriptedSessionViewModel>())});
    MainWindow window(container);
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(processEventsUntil([&] { return window.navigator() != nullptr; }));
    DesktopNavigator& navigator = *window.navigator();

    clickCentre(window.findChild<QWidget*>(QStringLiteral("desktop_nav_5")));
    QWidget* item = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        // Selecting the tab rebuilds its tiles; the old ones go on the next
        // turn of the loop, which these processEvents calls never finish.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        item = window.findChild<QWidget*>(QStringLiteral("more_menu_category_budget"));
        return item && item->isVisible();
    }));
    clickCentre(item);
    ASSERT_TRUE(processEventsUntil([&] { return topPage<CategoryBudgetSettingsPage>(navigator) != nullptr; }));
    CategoryBudgetSettingsPage* budgets = topPage<CategoryBudgetSettingsPage>(navigator);
    // The personal ledger's default categories, one row each.
    ASSERT_TRUE(processEventsUntil([&] { return budgets->body()->tile(QStringLiteral("food")) != nullptr; }));

    clickCentre(budgets->findChild<QPushButton*>(QStringLiteral("category_management_row")));
    ASSERT_TRUE(processEventsUntil([&] { return topPage<CategoryManagementPage>(navigator) != nullptr; }));
    EXPECT_EQ(navigator.currentLocation(), QStringLiteral("/settings/category"));

    clickCentre(navigator.topScreen()->findChild<QWidget*>(QStringLiteral("page_back")));
    ASSERT_TRUE(processEventsUntil([&] { return topPage<CategoryBudgetSettingsPage>(navigator) != nullptr; }));
    EXPECT_EQ(navigator.currentLocation(), QStringLiteral("/settings/budget/category"));
}

}  // namespace
}  // namespace quillet
