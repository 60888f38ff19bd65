/*
 * Checks which records the analytics service puts in its client's queue: event names, property
 * sets, order and the bucketing of amounts and lengths. The fixture copies each queued record
 * through an observer, and the tests call a service method and then inspect the newest copies. The
 * service remembers the current and previous screen between calls, so the order of calls inside a
 * test matters. The last tests cover odd input, a client that was not initialised, and amounts and
 * texts that must not appear in any record.
 */
#include "services/analytics/analytics_service.h"

#include "services/analytics/analytics_buckets.h"
#include "services/analytics/posthog_client.h"
#include "platform/clock/fake_clock.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// A client that is initialised but sends nowhere (no host), so the queue
// shows exactly what each method produced.
class AnalyticsServiceTest : public ::testing::Test {
protected:
    // The observer is attached after init, so the list holds only what is queued from then on.
    void SetUp() override {
        client.init(QStringLiteral("device-1"));
        client.setQueueObserver([this](const Json& record) { queued.push_back(record); });
    }

    // Needs at least one record, as back() on an empty vector is undefined. It returns a copy,
    // which callers may change freely.
    Json lastEvent() const { return queued.back(); }
    // The properties without the client's library tag.
    Json lastProperties() const {
        // A copy, so removing the library tags leaves the recorded event untouched. The tests
        // compare whole objects, and the tags would otherwise have to appear in every expected
        // value.
        Json properties = lastEvent()["properties"];
        properties.erase("$lib");
        properties.erase("$lib_version");
        return properties;
    }

    FakeClock clock;
    // Declared before the client, so it is destroyed after it and the observer has a live list for
    // as long as the client exists.
    std::vector<Json> queued;  // the client drops its batches (no key), so keep a copy
    PostHogClient client{PostHogSettings{}};
    // Has to follow the client, which must be constructed before it is handed over.
    AnalyticsService analytics{client};
};

// Takes both sides of each boundary. Upper bounds are inclusive: 1000 is still "0-1k" and 1001 is
// the first amount in "1k-5k". A negative amount counts as "0".
TEST(AnalyticsBucketsTest, EdgesOfEveryBucket) {
    const std::vector<std::pair<qint64, const char*>> amounts{
        {-5, "0"}, {0, "0"}, {1, "0-1k"}, {1000, "0-1k"}, {1001, "1k-5k"}, {5000, "1k-5k"}, {5001, "5k-10k"},
        {10000, "5k-10k"}, {10001, "10k-30k"}, {30000, "10k-30k"}, {30001, "30k-50k"}, {50000, "30k-50k"},
        {50001, "50k-100k"}, {100000, "50k-100k"}, {100001, "100k-300k"}, {300000, "100k-300k"},
        {300001, "300k-500k"}, {500000, "300k-500k"}, {500001, "500k+"}};
    for (const auto& [amount, bucket] : amounts) EXPECT_EQ(amountBucket(amount), QString::fromLatin1(bucket)) << amount;
    // Lengths follow the same rule, with 50 in "1-50" and 51 in "51-200", and one open bucket from
    // 2001 upwards.
    const std::vector<std::pair<qint64, const char*>> lengths{
        {0, "0"}, {1, "1-50"}, {50, "1-50"}, {51, "51-200"}, {200, "51-200"}, {201, "201-500"}, {500, "201-500"},
        {501, "501-1000"}, {1000, "501-1000"}, {1001, "1001-2000"}, {2000, "1001-2000"}, {2001, "2000+"}};
    for (const auto& [length, bucket] : lengths) EXPECT_EQ(lengthBucket(length), QString::fromLatin1(bucket)) << length;
}

// One call per row, each checked for its event name and its exact property set, so an added,
// missing or renamed property fails the row.
TEST_F(AnalyticsServiceTest, EventCatalogue) {
    struct Case {
        const char* name;
        // Takes the service as an argument so the table can be built without touching the fixture;
        // the calls happen in the loop below.
        std::function<void(AnalyticsService&)> call;
        const char* event;
        const char* properties;  // without platform and screen (checked below)
    };
    // Rows that show a rule: 2047 bytes give bytes_kb 1, as whole units of 1024 are counted. A
    // daily budget sends daily_seed_bucket where a monthly one sends monthly_input_bucket. The
    // recognition decision drops ai_store_encrypted and adds a bucket for its length, 51 becoming
    // "51-200". A feedback text of 2001 characters is reported only as "2000+".
    const std::vector<Case> cases{
        {"first open", [](auto& a) { a.logFirstOpen(); }, "first_open", "{}"},
        {"navigate", [](auto& a) { a.logNavigate("a", "b"); }, "navigate", R"j({"from_screen":"a","to_screen":"b"})j"},
        {"ui click defaults", [](auto& a) { a.logUiClick("sign_out", QStringLiteral("account")); }, "ui_click",
         R"j({"element":"sign_out","action":"tap","feature":"account"})j"},
        {"more menu", [](auto& a) { a.logMoreMenuTapped("ai_usage"); }, "more_menu_tapped", R"j({"menu_item":"ai_usage"})j"},
        {"setting", [](auto& a) { a.logSettingChanged("currency", "KRW"); }, "setting_changed", R"j({"setting":"currency","value":"KRW"})j"},
        {"expense added, default category",
         [](auto& a) {
             // The spaces around the category name are trimmed, and a default category gets a
             // suffix in its display name only. memo_multiline is sent here because there is a
             // memo; the edited expense below has none and lacks the property. That row's blank
             // name becomes "unknown", and its unset default flag leaves out category_is_default.
             a.logExpenseSaved({.amount = 1001, .hasPaymentMethod = true, .category = {QStringLiteral("  식비 "), true},
                                .hasMemo = true, .memoMultiline = true});
         },
         "add_transaction",
         R"j({"amount_bucket":"1k-5k","ledger_scope":"personal","has_payment_method":true,"category_name":"식비","category_display_name":"식비 (기본)","category_type":"default","category_is_default":true,"input_source":"manual","has_items":false,"has_memo":true,"memo_multiline":true,"is_fixed":false,"has_installment":false})j"},
        {"expense edited, unknown category",
         [](auto& a) { a.logExpenseSaved({.isEdit = true, .amount = 0, .ledgerScope = QStringLiteral("shared"), .category = {QStringLiteral(" "), {}}}); },
         "edit_transaction",
         R"j({"amount_bucket":"0","ledger_scope":"shared","has_payment_method":false,"category_name":"unknown","category_display_name":"unknown","category_type":"unknown","input_source":"manual","has_items":false,"has_memo":false,"is_fixed":false,"has_installment":false})j"},
        {"income", [](auto& a) { a.logIncomeSaved({.amount = 500001, .category = {QStringLiteral("월급"), false}, .hasSource = true}); },
         "add_income",
         R"j({"amount_bucket":"500k+","ledger_scope":"personal","category_name":"월급","category_display_name":"월급","category_type":"custom","has_source":true,"has_memo":false,"is_fixed_income":false})j"},
        {"delete expense", [](auto& a) { a.logExpenseDeleted("monthly_list", std::nullopt); }, "delete_transaction",
         R"j({"source":"monthly_list","ledger_scope":"personal"})j"},
        {"installment", [](auto& a) { a.logInstallmentCreated(300000, 3); }, "installment_created",
         R"j({"total_amount_bucket":"100k-300k","months":3})j"},
        {"image uploaded", [](auto& a) { a.logExpenseImageUploaded("receipt", "jpeg", 2047); }, "expense_image_uploaded",
         R"j({"kind":"receipt","compressor":"jpeg","bytes_kb":1})j"},
        {"search", [](auto& a) { a.logSearchExecuted({.resultCount = 4, .hasKeywordFilter = true, .periodFilter = QStringLiteral("all")}); },
         "search_executed",
         R"j({"result_count":4,"has_date_filter":false,"has_category_filter":false,"has_keyword_filter":true,"has_amount_filter":false,"period_filter":"all"})j"},
        {"budget monthly",
         [](auto& a) { a.logBudgetSet({.budget = 300000, .income = 2000000, .inputMode = QStringLiteral("monthly")}); }, "budget_set",
         R"j({"ledger_scope":"personal","budget_bucket":"100k-300k","income_bucket":"500k+","input_mode":"monthly","monthly_input_bucket":"100k-300k","category_filter_count":0,"category_filter_enabled":false})j"},
        {"budget daily",
         [](auto& a) { a.logBudgetSet({.budget = 300000, .categoryFilterCount = 2, .dailySeed = 10000, .inputMode = QStringLiteral("daily")}); },
         "budget_set",
         R"j({"ledger_scope":"personal","budget_bucket":"100k-300k","income_bucket":"0","input_mode":"daily","daily_seed_bucket":"5k-10k","category_filter_count":2,"category_filter_enabled":true})j"},
        {"budget report", [](auto& a) { a.logBudgetReportViewed(std::nullopt); }, "budget_report_viewed",
         R"j({"source":"unknown","has_custom_budget_filter":false})j"},
        {"custom budget",
         [](auto& a) {
             // With no categories listed, the budget counts as covering all of them. The amount
             // 50000 is the upper edge of "30k-50k". The applyMode passed in is absent from the
             // expected properties of this "created" action.
             a.logCustomBudgetChanged({.action = QStringLiteral("created"), .name = QStringLiteral("여행"), .periodType = QStringLiteral("monthly"),
                                       .amount = 50000, .applyMode = QStringLiteral("next_period")});
         },
         "custom_budget_changed",
         R"j({"action":"created","ledger_scope":"personal","name":"여행","category_names":[],"category_count":0,"is_all_categories":true,"period_type":"monthly","recur_interval_days":0,"rollover_enabled":false,"amount_bucket":"30k-50k"})j"},
        {"category deleted", [](auto& a) { a.logCategoryDeleted(std::nullopt, "personal"); }, "category_deleted",
         R"j({"category_name":"Unknown","ledger_scope":"personal"})j"},
        {"category edited", [](auto& a) { a.logCategoryEdited(" 교통 ", {"name", "icon"}, "shared"); }, "category_edited",
         R"j({"category_name":"교통","fields_changed":"name,icon","ledger_scope":"shared"})j"},
        {"category budget", [](auto& a) { a.logCategoryBudgetSet("식비", 1000, true, "personal"); }, "category_budget_set",
         R"j({"category_name":"식비","amount_bucket":"0-1k","is_first_time":true,"ledger_scope":"personal"})j"},
        {"chart mode", [](auto& a) { a.logStatsChartViewModeChanged("daily"); }, "stats_chart_view_mode_changed",
         R"j({"chart":"daily_trend","mode":"daily"})j"},
        {"share card", [](auto& a) { a.logShareCardOpen("stats", 2, {"summary", "category"}); }, "share_card_open",
         R"j({"entry":"stats","cards":2,"card_types":["summary","category"]})j"},
        {"ai call", [](auto& a) { a.logAiApiCall("payment_parse", false); }, "ai_api_call",
         R"j({"request_type":"payment_parse","is_batch":false,"item_count":1})j"},
        {"bulk save", [](auto& a) { a.logBatchBulkSaved(3); }, "batch_bulk_saved", R"j({"item_count":3,"duplicate_count":0})j"},
        {"ad gate", [](auto& a) { a.logAdGateOutcome("noAd"); }, "ad_gate_outcome", R"j({"surface":"ai_report","outcome":"noAd"})j"},
        {"report outcome", [](auto& a) { a.logAiReportOutcome("stats", std::nullopt, "ok", false); }, "ai_report_outcome",
         R"j({"surface":"stats","kind":"unknown","outcome":"ok","regenerated":false})j"},
        {"recognition decision",
         [](auto& a) { a.logAiRecognitionDecision(Json{{"trace_id", "t1"}, {"decision", "accepted"}, {"text_length", 51}, {"ai_store_encrypted", "x"}}); },
         "ai_recognition_decision", R"j({"trace_id":"t1","decision":"accepted","text_length":51,"text_length_bucket":"51-200","prompt_version":"v1"})j"},
        {"content load failure", [](auto& a) { a.logAppContentLoadResult("board", false, 3, {}, {}, {}, QStringLiteral("timeout")); },
         "app_content_load_result", R"j({"surface":"board","success":false,"error_code":"timeout"})j"},
        {"feedback", [](auto& a) { a.logFeedbackSubmitResult("bug", QString(2001, QLatin1Char('x')), false, false, std::nullopt, {.source = QStringLiteral("more")}); },
         "feedback_submit_result",
         R"j({"type":"bug","message_length_bucket":"2000+","has_contact":false,"success":false,"error_code":"unknown","source":"more"})j"},
    };
    // The cases share one service, so state set by one would carry into the next. A row that
    // logged a screen view would break the null screen check for the rows after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call(analytics);
        // Taken as a copy, because the common properties are erased from it before the comparison.
        Json properties = lastProperties();
        EXPECT_EQ(jsonString(lastEvent()["event"]), QString::fromLatin1(c.event));
        EXPECT_EQ(properties["platform"], "desktop");
        EXPECT_TRUE(properties["screen"].is_null());  // no screen view yet
        properties.erase("platform");
        properties.erase("screen");
        // Compared as parsed JSON, so spacing in the table's strings does not matter.
        EXPECT_EQ(properties, Json::parse(c.properties));
    }
}

// Unlike the catalogue events, these two carry neither platform nor screen. A screen is set first,
// so the exact comparison shows that it is left out even when one is known.
TEST_F(AnalyticsServiceTest, DirectCapturesAddOnlyWhatIsPresent) {
    analytics.logScreenView(QStringLiteral("/batch"));
    // No app name is given for the item, and the expected item_app_name repeats appName, with
    // is_cross_app false.
    analytics.logMatchCheckPerformed({.traceId = QStringLiteral("t"), .dateMatch = QStringLiteral("diff"), .timeMatch = QStringLiteral("both_null"),
                                      .result = QStringLiteral("no_match"), .appName = QStringLiteral("bank")});
    EXPECT_EQ(lastProperties(),
              Json::parse(R"j({"trace_id":"t","is_cross_app":false,"amount_match":false,"store_compared":false,"date_match":"diff","time_match":"both_null","result":"no_match","app_name":"bank","item_app_name":"bank"})j"));
    // Flags that were not set are still sent as false, whereas optional texts that were not given
    // do not appear.
    analytics.logAiAnalysisCompleted({.traceId = QStringLiteral("t"), .sourceType = QStringLiteral("gallery"), .success = true});
    EXPECT_EQ(lastProperties(),
              Json::parse(R"j({"trace_id":"t","source_type":"gallery","success":true,"auto_discarded":false,"ai_returned_empty":false,"prompt_version":"v1"})j"));
}

TEST_F(AnalyticsServiceTest, RouterChangesQueueScreenThenReportThenNavigate) {
    // The first attach returns true and a repeated one false, so a caller can tell whether it was
    // the one that attached.
    EXPECT_TRUE(analytics.attachRouter());
    EXPECT_FALSE(analytics.attachRouter());
    // Gives the route change below a screen to come from; it appears there as from_screen.
    analytics.logScreenView(QStringLiteral("tab_dashboard"));
    // Earlier records stay in the list, so positions below are counted from here.
    const size_t before = queued.size();
    analytics.onRouteChanged(QStringLiteral("/stats/weekly"), QStringLiteral("/stats/weekly"));
    analytics.onRouteChanged(QStringLiteral("/stats/weekly"), QStringLiteral("/stats/weekly"));  // same screen: nothing
    // Two calls were made but only three records are expected, all from the first. The check is
    // fatal because the next lines index these records.
    ASSERT_EQ(queued.size(), before + 3);
    // These references point into the vector, which may reallocate when the loop below queues
    // more, so they are used only before it.
    const Json& screen = queued[before];
    const Json& report = queued[before + 1];
    const Json& navigate = queued[before + 2];
    EXPECT_EQ(screen["event"], "$screen");
    EXPECT_EQ(screen["properties"]["$screen_name"], "/stats/weekly");
    EXPECT_EQ(screen["properties"]["screen_class"], "/stats/weekly");
    EXPECT_EQ(report["properties"]["report_type"], "weekly_summary");
    EXPECT_EQ(report["properties"]["screen"], "/stats/weekly");
    EXPECT_EQ(navigate["properties"]["from_screen"], "tab_dashboard");
    EXPECT_EQ(navigate["properties"]["to_screen"], "/stats/weekly");
    // The repeated route must not count as a move, or the previous screen would now be the weekly
    // report itself.
    EXPECT_EQ(*analytics.previousScreen(), QStringLiteral("tab_dashboard"));

    // The middle entry has no pattern, so its report type has to come from the path. The third
    // starts with the same letters as the detail routes but must get its own type.
    for (const auto& [pattern, path, type] : std::vector<std::tuple<QString, QString, const char*>>{
             {QStringLiteral("/stats/category/:id"), QStringLiteral("/stats/category/7"), "category_detail"},
             {QString(), QStringLiteral("/stats/category/8"), "category_detail"},
             {QStringLiteral("/stats/category-analysis"), QStringLiteral("/stats/category-analysis"), "category_analysis"}}) {
        analytics.onRouteChanged(pattern, path);
        // Each change queues screen, report, navigate in that order, so the report is the last
        // record but one.
        EXPECT_EQ(queued[queued.size() - 2]["properties"]["report_type"], type) << path.toStdString();
    }
    // With neither pattern nor path, the name falls back to the root.
    EXPECT_EQ(AnalyticsService::screenNameOf(QString(), QString()), QStringLiteral("/"));

    // The loop's last two moves decide both checks: the path without a pattern is now the previous
    // screen, and the analysis page is the current one.
    analytics.logAppForeground();
    EXPECT_EQ(lastProperties()["previous_screen"], "/stats/category/8");
    analytics.logUiClick(QStringLiteral("x"));
    EXPECT_EQ(lastProperties()["screen"], "/stats/category-analysis");
}

// Logging must not disturb the caller, whether the client is not yet initialised, the properties
// have the wrong shape or there is nowhere to persist to.
TEST_F(AnalyticsServiceTest, NothingThrowsAndBackgroundPersists) {
    // Before init events are dropped silently; odd input never raises.
    PostHogClient unstarted{PostHogSettings{}};
    AnalyticsService quiet{unstarted};
    EXPECT_NO_THROW(quiet.logExpenseSaved({}));
    // Shows that the event was dropped and not held back for a later init.
    EXPECT_TRUE(unstarted.queue().empty());
    // An array where properties are normally an object of names and values.
    EXPECT_NO_THROW(analytics.captureEvent(QStringLiteral("expense_image_shared"), Json::array()));
    EXPECT_NO_THROW(analytics.logAppBackground());  // no preferences: persist does nothing
    // The background event is queued even though nothing can be persisted.
    EXPECT_EQ(jsonString(lastEvent()["event"]), QStringLiteral("app_background"));
}

// Feeds in recognisable amounts and texts, then searches the queued records for them.
TEST_F(AnalyticsServiceTest, NoAmountStoreOrTextInClear) {
    // May leave only as a bucket; 12345 falls in "10k-30k".
    analytics.logExpenseSaved({.amount = 12345});
    analytics.logInstallmentCreated(987654, 2);
    analytics.logCustomBudgetChanged({.action = QStringLiteral("created"), .amount = 424242});
    analytics.logCategoryBudgetSet(QStringLiteral("식비"), 313131, false, QStringLiteral("personal"));
    analytics.logFeedbackSubmitResult(QStringLiteral("bug"), QStringLiteral("my secret message"), true, true, std::nullopt, {});
    // The store key carries a readable name here, so passing the given object through unchanged
    // would fail the search below.
    analytics.logAiRecognitionQuality(Json{{"trace_id", "t"}, {"ai_store_encrypted", "Starbucks"}, {"text_length", 12}});
    // These values are already anonymised or encrypted by the caller, and they are not among the
    // strings searched for.
    analytics.logSuspiciousNotification({.traceId = QStringLiteral("t"), .triggerReason = QStringLiteral("short_store"),
                                         .anonymizedText = QStringLiteral("[STORE_1] [AMOUNT]"), .aiStoreEncrypted = QStringLiteral("S_ab12")});
    std::string everything;
    // Whole records are joined, not just their properties, so a value placed elsewhere in a record
    // is found as well.
    for (const Json& record : queued) everything += record.dump();
    // A plain substring search, so an amount is caught as a number, as quoted text or inside a
    // longer string.
    for (const char* clear : {"12345", "987654", "424242", "313131", "my secret message", "Starbucks"}) {
        EXPECT_EQ(everything.find(clear), std::string::npos) << clear;
    }
}

}  // namespace
}  // namespace quillet
