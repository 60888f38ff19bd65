/*
 * Tests the dashboard's view model and the providers and helpers that feed the home, without
 * building a widget. The fixture holds the clock at noon on 15 April 2025 and works on the test
 * database, so a test writes budgets, expenses or settings first and then builds a view model or
 * asks a provider for the result. The view model has its state ready when its constructor returns,
 * which lets the tests read it straight away. Provider results come from tasks that have to be
 * awaited.
 */
#include "features/dashboard/presentation/dashboard_view_model.h"

#include "features/budget/data/budget_repository_impl.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/dashboard/domain/daily_budget_service.h"
#include "features/dashboard/presentation/category_spending_color.h"
#include "features/dashboard/presentation/dashboard_pinned_custom_budget_ids_notifier.h"
#include "features/dashboard/presentation/dashboard_category_budgets_provider.h"
#include "features/dashboard/presentation/today_category_spending_provider.h"
#include "features/expense/data/expense_repository_impl.h"
#include "platform/state/provider_container.h"
#include "platform/prefs/preferences.h"
#include "services/category_service.h"

#include "../budget/budget_test_env.h"
#include "support/qt_printers.h"
#include "support/recorded_analytics.h"
#include "support/scoped_language.h"
#include "support/scoped_time_zone.h"
#include "support/temp_dir.h"

#include <QFile>

#include <QSignalSpy>

namespace quillet {
namespace {

using test::at;

class DashboardViewModelTest : public test::BudgetDatabaseTest {
protected:
    void SetUp() override {
        BudgetDatabaseTest::SetUp();
        clock.setNow(at(2025, 4, 15, 12));
        budgets = std::make_shared<BudgetRepositoryImpl>();
    }
    // The category cache is static and outlives the fixture, so names set by useCategories would
    // leak into later tests without this reset.
    void TearDown() override {
        CategoryService::resetCacheForTesting();
        BudgetDatabaseTest::TearDown();
    }
    // Sets the daily budget service and leaves the other services at their defaults. Rows must be
    // in the database before the call, since the budget is loaded during construction.
    std::unique_ptr<DashboardViewModel> makeDashboard() {
        return std::make_unique<DashboardViewModel>(
            DashboardServices{.dailyBudget = std::make_shared<DailyBudgetService>(budgets, std::make_shared<ExpenseRepositoryImpl>())});
    }
    static void useCategories(std::initializer_list<std::pair<const char*, const char*>> idsAndNames) {
        QList<Category> categories;
        for (const auto& [id, name] : idsAndNames) {
            Category category;
            category.id = QString::fromUtf8(id);
            category.name = QString::fromUtf8(name);
            category.emoji = QStringLiteral("restaurant");
            categories.append(category);
        }
        // Replaces the whole cache, so within the test the ids passed here are the ones that have
        // a name.
        CategoryService::replaceCache(categories);
    }
    TodaySpendingBreakdown todaysBreakdown() {
        // A new container for each call makes the provider compute again. With a shared one, a
        // second call after a database change could return the breakdown it had already kept.
        ProviderContainer container;
        return test::awaitTask(container.future(todayCategorySpendingProvider));
    }

    std::shared_ptr<BudgetRepositoryImpl> budgets;
};

TEST_F(DashboardViewModelTest, WithoutABudgetTheHomeInvitesToSetOneAndReportsNothing) {
    test::RecordedAnalytics analytics;
    // No budget row.
    EXPECT_EQ(makeDashboard()->state(), DashboardUiState{DashboardNoBudget{}});
    // A row with an amount below 1.
    ASSERT_TRUE(budgets->save(BudgetEntity{.monthlyBudget = 0}).isSuccess());
    // A stored budget of 0 ends in the same state as no row at all, and neither counts as a
    // failure to report.
    EXPECT_EQ(makeDashboard()->state(), DashboardUiState{DashboardNoBudget{}});
    EXPECT_EQ(analytics.count(QStringLiteral("$exception")), 0);
    EXPECT_EQ(toString(DashboardNoBudget{}), QStringLiteral("DashboardUiState.noBudget()"));
}

TEST_F(DashboardViewModelTest, AnyOtherFailureIsShownAndReportedOnce) {
    test::RecordedAnalytics analytics;
    db->execute(QStringLiteral("DROP TABLE budgets"));
    const auto dashboard = makeDashboard();
    // The pointer looks into the state held by the dashboard, so the dashboard is kept in a
    // variable that outlives the checks.
    const auto* error = std::get_if<DashboardError>(&dashboard->state());
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->message.isEmpty());
    const std::vector<Json> reports = analytics.named(QStringLiteral("$exception"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(jsonString(reports[0]["reason"]), DashboardViewModel::kFailureContext);
    EXPECT_EQ(toString(dashboard->state()), QStringLiteral("DashboardUiState.error(message: ") + error->message + ')');
}

TEST_F(DashboardViewModelTest, ChangeTabOnlyTouchesALoadedState) {
    test::ScopedLanguage korean(AppLanguage::Korean);
    // noBudget stays as it is, without a change signal.
    const auto empty = makeDashboard();
    QSignalSpy emptyChanges(empty.get(), &DashboardViewModel::stateChanged);
    empty->onIntent(ChangeTab{0});
    EXPECT_EQ(emptyChanges.count(), 0);
    EXPECT_EQ(empty->state(), DashboardUiState{DashboardNoBudget{}});

    ASSERT_TRUE(budgets->save(BudgetEntity{.monthlyBudget = 300000}).isSuccess());
    const auto dashboard = makeDashboard();
    const auto* loaded = std::get_if<DashboardLoaded>(&dashboard->state());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->selectedTabIndex, 0);
    EXPECT_EQ(loaded->encouragementMessage, QStringLiteral("아주 여유로워요!"));  // nothing spent yet
    QSignalSpy changes(dashboard.get(), &DashboardViewModel::stateChanged);
    dashboard->onIntent(ChangeTab{0});
    // Choosing the tab that is already selected still emits one signal, because a loaded state is
    // set again without comparing indexes. The content stays equal.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(std::get<DashboardLoaded>(dashboard->state()), *loaded);
}

TEST_F(DashboardViewModelTest, LoadedStatesCompareTheirGuidesAsObjects) {
    DailyBudgetEntity day;
    day.remainingBudget = -3000;
    const auto guide = std::make_shared<const RecoveryGuide>(RecoveryGuide{3, 1000, 2, false});
    const DashboardLoaded first{day, QStringLiteral("잘하고 있어요!"), guide};
    EXPECT_EQ(first, first.withSelectedTabIndex(0));
    DashboardLoaded second = first;
    // Same numbers in a new object: the guides are compared by pointer, so this copy makes the
    // states unequal. withSelectedTabIndex above carries the same pointer over and therefore stays
    // equal.
    second.recoveryGuide = std::make_shared<const RecoveryGuide>(*guide);
    EXPECT_NE(first, second);
    EXPECT_TRUE(toString(first).startsWith(QStringLiteral("DashboardUiState.loaded(rarivOrazuv: DailyBudgetEntity(")));
    EXPECT_TRUE(toString(first).endsWith(QStringLiteral(", selectedTabIndex: 0, celebrationEvent: null, savingsInfo: null, "
                                                        "budgetRecommendation: null)")));
}

TEST_F(DashboardViewModelTest, TodaysChipsSumCountedSpendingByNameAndSetTheRestApart) {
    useCategories({{"food", "식비"}, {"snack", "식비"}, {"cafe", "카페/디저트"}, {"taxi", "교통"}});
    addExpense(1000.5, at(2025, 4, 15, 9), QStringLiteral("food"));  // rounds to 1,001
    addExpense(2000, at(2025, 4, 15, 10), QStringLiteral("snack"));   // the same name: one chip
    addExpense(4500, at(2025, 4, 15, 11), QStringLiteral("cafe"));
    addExpense(9000, at(2025, 4, 15, 12), QStringLiteral("taxi"), /*excluded=*/true);
    addExpense(7000, at(2025, 4, 14, 12), QStringLiteral("cafe"));  // yesterday
    TodaySpendingBreakdown all = todaysBreakdown();
    ASSERT_EQ(all.items.size(), 2);
    // The larger sum comes first: 4,500 for the café, then 1,001 + 2,000 = 3,001 for the two
    // categories that share a name. The excluded taxi ride appears neither as a chip nor in the
    // outside amount.
    EXPECT_EQ(all.items[0], (CategorySpendingItem{QStringLiteral("카페/디저트"), 4500, QColor::fromRgba(0xFF60A5FA)}));
    EXPECT_EQ(all.items[1], (CategorySpendingItem{QStringLiteral("식비"), 3001, QColor::fromRgba(0xFFEF4444)}));
    EXPECT_EQ(all.outsideBudgetAmount, 0);

    // Settings that count only cafés put the food outside the budget.
    BudgetPeriodSettingsEntity settings;
    settings.id = QStringLiteral("s1");
    // The settings take effect on 1 April, before the clock's 15 April, so they already apply to
    // today's spending.
    settings.effectiveFrom = at(2025, 4, 1, 0);
    settings.includedCategoryIds = QStringList{QStringLiteral("cafe")};
    ASSERT_TRUE(budgets->savePeriodSettings(settings).isSuccess());
    const TodaySpendingBreakdown counted = todaysBreakdown();
    ASSERT_EQ(counted.items.size(), 1);
    EXPECT_EQ(counted.items[0].name, QStringLiteral("카페/디저트"));
    // The 3,001 moves here from its chip, while the taxi's 9,000 stays out because it is excluded
    // on the expense itself.
    EXPECT_EQ(counted.outsideBudgetAmount, 3001);

    // Only excluded spending: no chips and nothing outside.
    db->execute(QStringLiteral("UPDATE expenses SET is_excluded_from_budget = 1"));
    EXPECT_EQ(todaysBreakdown(), TodaySpendingBreakdown{});
}

TEST_F(DashboardViewModelTest, ChipColoursFollowTheWholeKoreanName) {
    // Names must match completely. A trailing space, the Japanese name and the English name all
    // end in the grey 0xFF6B7280, the colour for names without an entry.
    const std::pair<const char*, QRgb> cases[] = {
        {"식비", 0xFFEF4444}, {"음식", 0xFFEF4444}, {"카페", 0xFF60A5FA}, {"카페/디저트", 0xFF60A5FA},
        {"교통비", 0xFF8B5CF6}, {"쇼핑", 0xFFEC4899}, {"생활비", 0xFF22C55E}, {"의료", 0xFFEF4444},
        {"여가", 0xFF6366F1}, {"カフェ", 0xFF6B7280}, {"Cafe", 0xFF6B7280}, {"식비 ", 0xFF6B7280},
    };
    for (const auto& [name, colour] : cases)
        EXPECT_EQ(getCategorySpendingColor(QString::fromUtf8(name)), QColor::fromRgba(colour)) << name;
}

TEST_F(DashboardViewModelTest, TheHomeListsOnlyCategoryBudgetsOfAtLeastOne) {
    ASSERT_TRUE(budgets->save(BudgetEntity{.monthlyBudget = 300000}).isSuccess());
    // Clearing every amount first leaves three situations: 50,000 for food, 0 for cafe and NULL
    // for the rest. Without it, amounts already in the table could add entries to the list.
    db->execute(QStringLiteral("UPDATE categories SET budget_amount = NULL"));
    db->execute(QStringLiteral("UPDATE categories SET budget_amount = 50000 WHERE id = 'food'"));
    db->execute(QStringLiteral("UPDATE categories SET budget_amount = 0 WHERE id = 'cafe'"));
    addExpense(12000, at(2025, 4, 10), QStringLiteral("food"));
    ProviderContainer container;
    const QList<CategoryBudgetEntity> listed = test::awaitTask(container.future(dashboardCategoryBudgetsProvider));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].categoryId, QStringLiteral("food"));
    EXPECT_EQ(listed[0].usedAmount, 12000);
}

// A cycle over the spring-forward day still has 31 days, and every day of
// it counts once, whatever the hour.
TEST_F(DashboardViewModelTest, TodaysBudgetCountsDaysByCalendarDateAcrossDaylightSaving) {
    // The zone has to be set before any QDateTime below is made, since they are all in local time.
    // In New York the clocks jump on 9 March 2025, so the month has 743 hours instead of 744.
    // Dividing that by 24 and cutting off the fraction would give 30 days, not 31.
    test::ScopedTimeZone newYork("America/New_York");
    const BudgetCycle march = BudgetCycleService::cycleContaining(QDateTime(QDate(2025, 3, 15), QTime(12, 0)), 1);
    EXPECT_EQ(march.totalDays(), 31);
    struct Case { QDateTime at; int remainingDays; qint64 dailyLimit; };
    // Today is included in the remaining days: on the 9th that is 31 - 9 + 1 = 23, and 310,000 -
    // 80,000 = 230,000 shared over 23 days is 10,000. On the 10th it is 230,000 / 22 = 10,454.5,
    // rounded to 10,455.
    const Case cases[] = {
        {QDateTime(QDate(2025, 3, 9), QTime(0, 30)), 23, 10000},  // before the clocks jump
        {QDateTime(QDate(2025, 3, 9), QTime(23, 30)), 23, 10000},
        {QDateTime(QDate(2025, 3, 10), QTime(0, 30)), 22, 10455},
    };
    for (const Case& c : cases) {
        const DailyBudgetEntity day =
            DailyBudgetService::computeDailyBudget(march, std::nullopt, BudgetMode::monthly, 310000, 80000, c.at, 0);
        EXPECT_EQ(day.remainingDays, c.remainingDays) << c.at.toString().toStdString();
        EXPECT_EQ(day.dailyLimit, c.dailyLimit) << c.at.toString().toStdString();
        EXPECT_EQ(day.cycleLength, 31);
    }
}

TEST_F(DashboardViewModelTest, RemovingStalePinsWritesOnlyWhenSomethingIsStale) {
    test::TempDir folder;
    const QString file = folder.file(QStringLiteral("prefs.json"));
    auto preferences = std::make_shared<Preferences>(file);
    preferences->setStringList(DashboardPinnedCustomBudgetIdsNotifier::kPreferenceKey, {"a", "b", "c"});
    DashboardPinnedCustomBudgetIdsNotifier pins(preferences);
    QSignalSpy changes(&pins, &DashboardPinnedCustomBudgetIdsNotifier::stateChanged);
    // The notifier has already read its pins, so the file can go. From here on, its existence
    // shows whether something was written.
    ASSERT_TRUE(QFile::remove(file));

    pins.removeStaleIds({"a", "b", "c", "d"});
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(QFile::exists(file));  // nothing written

    // The argument lists the ids that still exist. Pins missing from it are dropped and the rest
    // keep their pinned order, so {"c", "a"} leaves "a", "c". In the call above, "d" was not
    // pinned and was not added either.
    pins.removeStaleIds({"c", "a"});
    EXPECT_EQ(pins.state(), (QStringList{"a", "c"}));
    EXPECT_EQ(changes.count(), 1);
    // Reads the file through a new Preferences object, so the value comes from disk and not from
    // the notifier's memory.
    EXPECT_EQ(Preferences(file).getStringList(DashboardPinnedCustomBudgetIdsNotifier::kPreferenceKey), (QStringList{"a", "c"}));
}

}  // namespace
}  // namespace quillet
