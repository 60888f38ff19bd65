/*
 * Checks the diagnostics map that accompanies a feedback message: which keys it holds for a given
 * budget, how amounts turn into buckets and how failures are named. The fixture's helpers write
 * rows to the test database, then the collector runs to its end, either over the local sources or
 * over a set with single reads replaced. The sanitize step is tested on its own, without the
 * fixture.
 */
#include "features/budget/data/budget_period_settings_data_source.h"
#include "features/budget/data/custom_budget_data_source.h"
#include "features/feedback/data/feedback_diagnostics.h"

#include "../budget/budget_test_env.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillet {
namespace {

class FeedbackDiagnosticsTest : public test::BudgetDatabaseTest {
protected:
    void setBudget(std::optional<qint64> amount, int startDay = 1) {
        // The old row goes first, so a test can call this repeatedly and each call replaces the
        // budget.
        db->exec(QStringLiteral("DELETE FROM budgets"));
        // Without an amount the row is still written, with a null monthly_budget; that is a
        // different case from having no row.
        db->insert(QStringLiteral("budgets"), Row{{"monthly_budget", amount ? QVariant(*amount) : QVariant()}, {"start_day", startDay},
                                                  {"created_at", "2025-01-05T10:00:00.000"}, {"updated_at", "2025-01-05T10:00:00.000"}});
    }
    void addPeriodSettings(std::optional<qint64> seed, bool cumulative, std::optional<QStringList> categories = std::nullopt) {
        BudgetPeriodSettingsEntity settings;
        settings.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        settings.rolloverEnabled = cumulative;
        settings.dailySeedAmount = seed;
        settings.includedCategoryIds = std::move(categories);
        settings.effectiveFrom = test::at(2025, 4, 1, 0);
        // Created a minute before the fixture's current time, so the settings already exist when
        // the collector runs.
        settings.createdAt = clock.now().addSecs(-60);
        BudgetPeriodSettingsDataSource().insert(settings);
    }
    static Json collected(FeedbackDiagnostics::Sources sources = FeedbackDiagnostics::localSources()) {
        return test::awaitTask(FeedbackDiagnostics::collect(std::move(sources)));
    }
};

// No row is written here. The mode and the counts still appear, the keys that describe a budget
// are left out, and the lack of a budget is not reported as a failed block.
TEST_F(FeedbackDiagnosticsTest, WithoutABudgetTheMapIsTheBareOne) {
    EXPECT_EQ(collected(), (Json{{"schema_version", 1},
                                 {"has_budget", false},
                                 {"budget_mode", "monthly"},
                                 {"budget_category_filter_count", 0},
                                 {"custom_budget_count", 0},
                                 {"failed_blocks", "none"}}));
}

TEST_F(FeedbackDiagnosticsTest, ABudgetWithDailyModeAndCustomBudgetsIsDescribedInBuckets) {
    setBudget(100000, 25);  // today, 15 April, lies in 25 March to 24 April
    addPeriodSettings(30000, true, QStringList{QStringLiteral("food"), QStringLiteral("cafe")});
    CustomBudgetEntity trip;
    trip.id = QStringLiteral("trip");
    trip.name = QStringLiteral("Trip");
    trip.amount = 200000;
    trip.startDate = test::at(2025, 4, 1);
    CustomBudgetDataSource().insert(trip);

    // The cycle has 7 days in March and 24 in April, 31 in total; from 15 to 24 April, today
    // counted, 10 remain. Of the included categories only their number is given, 2 here. The
    // cumulative flag together with the seed of 30000 makes the mode daily_cumulative.
    EXPECT_EQ(collected(), (Json{{"schema_version", 1},
                                 {"has_budget", true},
                                 {"budget_start_day", 25},
                                 {"use_last_day_of_month", false},
                                 {"monthly_budget_bucket", "100k-500k"},
                                 {"budget_mode", "daily_cumulative"},
                                 {"daily_seed_bucket", "1-100k"},
                                 {"budget_category_filter_count", 2},
                                 {"cycle_total_days", 31},
                                 {"cycle_remaining_days", 10},
                                 {"custom_budget_count", 1},
                                 {"failed_blocks", "none"}}));
}

TEST_F(FeedbackDiagnosticsTest, AmountsFallIntoTheirBuckets) {
    // A boundary amount belongs to the higher bucket: 99999 is still 1-100k, while 100000 is
    // already 100k-500k. Zero and negative amounts have buckets of their own, yet has_budget is
    // true only above 0.
    const std::pair<qint64, const char*> cases[] = {{99999, "1-100k"}, {100000, "100k-500k"}, {0, "0"}, {-1, "negative"},
                                                    {1, "1-100k"},     {999999, "500k-1m"},   {10000000, "10m+"}};
    for (const auto& [amount, bucket] : cases) {
        setBudget(amount);
        const Json map = collected();
        EXPECT_EQ(map["monthly_budget_bucket"], bucket) << amount;
        EXPECT_EQ(map["has_budget"], amount > 0) << amount;
    }
    // A null amount is not treated as 0: the bucket key is absent instead of reading "0".
    setBudget(std::nullopt);
    EXPECT_FALSE(collected().contains("monthly_budget_bucket"));

    // A daily seed of 0 leaves the mode monthly and writes no seed bucket.
    addPeriodSettings(0, false);
    const Json zeroSeed = collected();
    EXPECT_EQ(zeroSeed["budget_mode"], "monthly");
    EXPECT_FALSE(zeroSeed.contains("daily_seed_bucket"));
}

TEST_F(FeedbackDiagnosticsTest, AFailingBlockAndASlowDatabaseAreNamedInTextOrder) {
    setBudget(500000);
    test::LogCapture logs;
    FeedbackDiagnostics::Sources sources = FeedbackDiagnostics::localSources();
    // This source throws instead of returning a Failure, so the collector has to catch the
    // exception and name the block.
    sources.currentBudget = []() -> Result<std::optional<BudgetEntity>> { throw std::runtime_error("disk I/O error"); };
    // The real read is copied out before its member is overwritten, because the replacement calls
    // it. The replacement is therefore slow but still returns real data.
    const auto realSettings = sources.periodSettingsAsc;
    sources.periodSettingsAsc = [this, realSettings] {
        clock.advance(2100);  // the read takes longer than the whole limit
        return realSettings();
    };
    const Json map = collected(sources);
    // Once the limit has passed, no block's keys remain, only the schema version and the names of
    // what failed, joined by a comma.
    EXPECT_EQ(map, (Json{{"schema_version", 1}, {"failed_blocks", "budget,timeout_or_fatal"}}));
    EXPECT_TRUE(logs.contains(QStringLiteral("[FeedbackDiagnostics] budget failed: disk I/O error")));
    EXPECT_TRUE(logs.contains(QStringLiteral("[FeedbackDiagnostics] collect aborted: ")));

    // A failure that is not the budget's leaves the other blocks' keys.
    sources = FeedbackDiagnostics::localSources();
    sources.customBudgetCount = []() -> int { throw std::runtime_error("no such table: custom_budgets"); };
    // The budget of 500000 set at the start is still stored and sits on the lower edge of 500k-1m.
    const Json partial = collected(sources);
    EXPECT_EQ(partial["failed_blocks"], "custom_budget");
    EXPECT_EQ(partial["monthly_budget_bucket"], "500k-1m");
    EXPECT_FALSE(partial.contains("custom_budget_count"));
}

TEST(FeedbackDiagnosticsSanitizeTest, KeepsFortyFlagsNumbersAndShortTexts) {
    // The fraction, the null and the list are dropped, the text of 300 characters is cut to 120,
    // and the flag and the whole number pass unchanged.
    const Json cleaned = FeedbackDiagnostics::sanitize(Json{{"ratio", 0.5},
                                                            {"note", std::string(300, 'n')},
                                                            {"none", nullptr},
                                                            {"list", Json::array({1})},
                                                            {"flag", true},
                                                            {"count", 3}});
    EXPECT_EQ(cleaned, (Json{{"note", std::string(120, 'n')}, {"flag", true}, {"count", 3}}));

    // The first 40 keys in order of insertion survive. Alphabetical order would put k40 in 36th
    // place, after k4, and keep it, so its absence shows that insertion order counts.
    Json many = Json::object();
    for (int i = 0; i < 50; ++i) many["k" + std::to_string(i)] = i;
    const Json kept = FeedbackDiagnostics::sanitize(many);
    ASSERT_EQ(kept.size(), 40u);
    EXPECT_EQ(kept.begin().key(), "k0");
    EXPECT_TRUE(kept.contains("k39"));
    EXPECT_FALSE(kept.contains("k40"));
}

}  // namespace
}  // namespace quillet
