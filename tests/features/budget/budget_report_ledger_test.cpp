/*
 * Runs the budget report over rows in a test database and reads the figures back from its labels.
 * The fixture stores one budget and five expenses; the first test shows them in each screenshot
 * language with a currency to match, the second adds a custom budget and follows the heatmap to
 * its period. Loading is asynchronous, so each test polls for a widget that appears late before
 * checking numbers. Both also save a picture of the screen under screenshots/budget_report.
 */
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/budget/data/custom_budget_data_source.h"
#include "features/budget/presentation/budget_report_loader.h"
#include "features/budget/presentation/desktop/budget_report_screen.h"
#include "features/stats/presentation/widgets/cycle_heatmap_widget.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "support/await_task.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"
#include "theme/app_theme.h"

#include "budget_test_env.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::at;
using test::textOf;

// The report over the ledger file as the application builds it: the budget
// and the spending come from the stored rows, not from a stand-in source.
class BudgetReportLedgerTest : public test::BudgetDatabaseTest {
protected:
    void SetUp() override {
        BudgetDatabaseTest::SetUp();
        // The category cache outlives a single test, so it is cleared before and after; otherwise
        // categories read from one test's database would show up in the next.
        CategoryService::resetCacheForTesting();
        db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day, created_at) VALUES (600000, 1, '2025-01-01T00:00:00.000')"));
        // The four counted expenses make 45,000 + 12,500 + 5,800 + 21,000 = 84,300. The fifth is
        // marked as excluded and must not change that sum.
        addExpense(45000, at(2025, 4, 3));
        addExpense(12500, at(2025, 4, 15, 8));
        addExpense(5800, at(2025, 4, 10), QStringLiteral("cafe"));
        addExpense(21000, at(2025, 4, 12), QStringLiteral("transport"));
        addExpense(30000, at(2025, 4, 12), QStringLiteral("food"), /*excluded=*/true);
    }
    void TearDown() override {
        CategoryService::resetCacheForTesting();
        BudgetDatabaseTest::TearDown();
    }

    // Holds the preference files, so no settings are read from or written to the user's own.
    test::TempDir folder;
};

TEST_F(BudgetReportLedgerTest, TheReportShowsTheCycleBudgetAndSpendingInEveryLanguage) {
    const QString shots = QDir::current().absoluteFilePath(QStringLiteral("screenshots/budget_report"));
    ASSERT_TRUE(QDir().mkpath(shots));
    // Matched to the screenshot languages by position, so a language added there needs an entry
    // here, or the index runs past the end. The amount is the same in each currency: it is
    // formatted, not converted.
    const std::pair<const char*, const char*> currencies[] = {{"KRW", "600,000원"}, {"JPY", "600,000円"}, {"USD", "$600,000"}};
    int index = 0;
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        const auto& [currency, budgetText] = currencies[index++];
        // Lives for one turn of the loop, as do the container and the screen below it, so each
        // language starts from a fresh report.
        test::ScopedLanguage scoped(language);
        AppTheme::apply(*qApp, false);
        ProviderContainer container{std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(
                std::make_shared<Preferences>(folder.file(QStringLiteral("prefs_%1.json").arg(QString::fromLatin1(code))))),
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QString::fromLatin1(currency)))}};
        BudgetReportScreen screen(container, nullptr, {.embedded = true});
        // Tall enough to bring the cards further down the report into the saved picture.
        screen.resize(760, 2200);
        screen.show();
        // The status card appears only when the load is through; the checks after it would
        // otherwise read labels that do not exist yet.
        ASSERT_TRUE(test::processEventsUntil([&] { return screen.findChild<QWidget*>(QStringLiteral("budget_report_status_card")); }))
            << code;
        EXPECT_FALSE(screen.findChild<QWidget*>(QStringLiteral("budget_report_no_budget_card")));
        EXPECT_EQ(textOf(screen, QStringLiteral("budget_report_row_budget_value")), QString::fromUtf8(budgetText));
        // The excluded 30,000 counts nowhere.
        EXPECT_TRUE(textOf(screen, QStringLiteral("budget_report_row_spent_value")).contains(QStringLiteral("84,300")));
        // 84,300 of 600,000: 14 % used, 515,700 left.
        EXPECT_TRUE(textOf(screen, QStringLiteral("budget_report_status_used")).startsWith(QStringLiteral("14%"))) << code;
        EXPECT_TRUE(textOf(screen, QStringLiteral("budget_report_row_rest_value")).contains(QStringLiteral("515,700"))) << code;
        // The cycle holds today: the daily-limit calculation follows the card.
        EXPECT_TRUE(test::processEventsUntil([&] {
            // Either row will do: the first belongs to the calculation with today's budget, the
            // second to the fallback without it.
            return screen.findChild<QWidget*>(QStringLiteral("budget_calc_monthly_budget")) ||
                   screen.findChild<QWidget*>(QStringLiteral("budget_calc_days"));
        }));
        // The condition is never true, so this simply keeps events running until the timeout of
        // 200, giving the screen time to settle before it is grabbed.
        test::processEventsUntil([] { return false; }, 200);
        const QString file = QStringLiteral("%1/budget_report_ledger_%2.png").arg(shots, QString::fromLatin1(code));
        ASSERT_TRUE(screen.grab().toImage().save(file)) << file.toStdString();
    }
}

// A one-off custom budget over the ledger file: the report shows the heatmap
// of its own period, counting only its categories.
TEST_F(BudgetReportLedgerTest, ACustomBudgetShowsTheHeatmapOfItsPeriod) {
    // Runs from 5 to 20 April with both ends counted, which makes 16 days, and takes in food only.
    CustomBudgetEntity trip;
    trip.id = QStringLiteral("trip");
    trip.name = QStringLiteral("Trip");
    trip.amount = 100000;
    trip.categoryIds = {QStringLiteral("food")};
    trip.periodType = CustomBudgetPeriodType::oneOff;
    trip.startDate = at(2025, 4, 5);
    trip.endDate = at(2025, 4, 20);
    // Stored before the screen is built, so the report can find it by id when it is selected.
    CustomBudgetDataSource().insert(trip);
    test::ScopedLanguage english(AppLanguage::English);
    AppTheme::apply(*qApp, false);
    ProviderContainer container{std::vector<Override>{sharedPreferencesProvider.overrideWithValue(
        std::make_shared<Preferences>(folder.file(QStringLiteral("prefs_custom.json"))))}};
    BudgetReportScreen screen(container, nullptr, {.embedded = true});
    screen.resize(760, 2200);
    screen.show();
    // Waits for the heatmap of the ordinary cycle first, so that the selection starts from a
    // loaded report.
    ASSERT_TRUE(test::processEventsUntil([&] { return screen.findChild<CycleHeatmapWidget*>(); }));
    test::awaitTask(screen.loader().selectCustomBudget(QStringLiteral("trip")));
    CycleHeatmapWidget* heatmap = nullptr;
    // Looks the heatmap up afresh on each pass, as the report may replace the widget while it
    // reloads and an earlier pointer would then dangle. The 16 days tell the new one from April's
    // 30.
    ASSERT_TRUE(test::processEventsUntil([&] {
        heatmap = screen.findChild<CycleHeatmapWidget*>();
        return heatmap && heatmap->model().dayCount == 16;
    }));
    EXPECT_EQ(heatmap->model().firstDay, QDate(2025, 4, 5));
    // The café and transport expenses fall inside the period but in other categories, and the food
    // of 12 April is excluded.
    EXPECT_EQ(heatmap->model().total, 12500);  // the food of 15 April; 3 April lies before the period
    // A search started from the heatmap carries the same category limit, so its results can agree
    // with the total shown.
    EXPECT_EQ(heatmap->options().searchQuerySuffix, "&categoryIds=food");
    EXPECT_EQ(heatmap->titleText(), "Daily spending");
    test::processEventsUntil([] { return false; }, 200);
    const QString shots = QDir::current().absoluteFilePath(QStringLiteral("screenshots/budget_report"));
    ASSERT_TRUE(QDir().mkpath(shots));
    ASSERT_TRUE(screen.grab().toImage().save(shots + QStringLiteral("/budget_report_custom_heatmap_en.png")));
}

}  // namespace
}  // namespace quillet
