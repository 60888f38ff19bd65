/*
 * Builds the app's analytics events and hands them to the PostHog client. Most methods assemble a
 * Json object and pass it to logEvent(), which adds the platform and the current screen, drops the
 * caller's nulls and turns a failure into a log line. Three AI events go straight to the client
 * instead, so they carry neither of those defaults and must leave absent values out themselves.
 * The shared state is the current and the previous screen: route changes move it forward through
 * logScreenView(), and later events read it, so the screen has to be set before the events that
 * belong to it.
 */
#include "services/analytics/analytics_service.h"

#include "base/log.h"
#include "services/analytics/analytics_buckets.h"
#include "services/analytics/posthog_client.h"

namespace quillet {

namespace {
constexpr auto kTag = u"Analytics";

// Null here means "leave this key out": logEvent() drops null properties, so callers can list
// optional values inline without testing each one. That holds only for events that go through
// logEvent().
template <typename T>
Json opt(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Starts from an explicit array because a default Json is null. An empty list thus stays an empty
// array and survives the null filter in logEvent().
Json textList(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts) list.push_back(text);
    return list;
}

// A blank name and a missing one look the same in reports. addCategory() compares with this very
// word, so both places must use the same spelling.
QString trimmedCategoryName(const QString& name) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("unknown") : trimmed;
}

// category_name, category_display_name, category_type (and the default flag
// itself for expense events).
void addCategory(Json& properties, const AnalyticsCategory& category, bool withDefaultFlag) {
    // For the name " Food " with the flag true this gives the name "Food", the display name "Food
    // (기본)" and the type "default"; for a blank name both names are "unknown".
    const QString name = trimmedCategoryName(category.name);
    const bool isDefault = category.isDefault.value_or(false);
    properties["category_name"] = name;
    // The suffix is Korean for "default". It is left off the fallback name, which stands for no
    // real category.
    properties["category_display_name"] = isDefault && name != QStringLiteral("unknown") ? name + QStringLiteral(" (기본)") : name;
    // Tests the optional itself and not isDefault, where a missing flag has already become false;
    // otherwise an unknown flag would be reported as "custom".
    properties["category_type"] = !category.isDefault ? "unknown" : (isDefault ? "default" : "custom");
    if (withDefaultFlag) properties["category_is_default"] = opt(category.isDefault);
}

// The base that the content events share. Callers add to it or overwrite keys afterwards, as the
// detail view does with the surface.
Json contentProperties(const AppContentRef& content) {
    return Json{{"content_id", content.contentId}, {"slug", content.slug}, {"kind", content.kind},
                {"surface", content.surface}, {"display_revision", content.displayRevision}};
}

// Writes all five keys, with null for what is missing, and so relies on logEvent() to remove the
// empty ones.
void addAttribution(Json& properties, const FeedbackAttribution& attribution) {
    properties["source"] = opt(attribution.source);
    properties["source_surface"] = opt(attribution.sourceSurface);
    properties["ref_content_id"] = opt(attribution.refContentId);
    properties["ref_slug"] = opt(attribution.refSlug);
    properties["ref_kind"] = opt(attribution.refKind);
}

// Adds only what is present: the direct-capture events never carry nulls.
template <typename T>
void addIfPresent(Json& properties, const char* key, const std::optional<T>& value) {
    if (value) properties[key] = *value;
}
}  // namespace

AnalyticsService::AnalyticsService(PostHogClient& client) : _client(client) {}

// The object is created on first use and deliberately has no delete: it stays valid for code that
// still logs while other statics are being destroyed. The initialisation of a local static is
// thread-safe, so two first callers get the same service.
AnalyticsService& AnalyticsService::instance() {
    static AnalyticsService* service = new AnalyticsService(PostHogClient::instance());
    return *service;
}

// The defaults are written first and the caller's properties after them, so a caller may replace
// the screen, as logUiClick() does. The properties have to be an object. A std::exception raised
// in here ends as a warning, so a failed event does not disturb the action that caused it.
void AnalyticsService::logEvent(const QString& event, const Json& properties) {
    try {
        Json merged = Json::object();
        merged["platform"] = "desktop";
        // Is null until the first screen view and is then sent as null, because the filter below
        // looks only at the caller's properties.
        merged["screen"] = opt(_currentScreen);
        for (const auto& [key, value] : properties.items()) {
            // Skipping nulls also protects the defaults: a caller that passes a null screen does
            // not erase the current one. False, 0 and empty strings are real values and are kept.
            if (!value.is_null()) merged[key] = value;
        }
        _client.capture(event, merged);
    } catch (const std::exception& error) {
        log::warning(kTag, event + QStringLiteral(" 발사 실패(무시): ") + QString::fromUtf8(error.what()));
    }
}

// --- screens -----------------------------------------------------------------

bool AnalyticsService::attachRouter() {
    // Only the first call returns true, so a caller that connects the route changes on true
    // connects them once. A second connection would hand each route change in twice.
    if (_routerAttached) return false;
    _routerAttached = true;
    return true;
}

// The pattern comes before the path so that pages differing only in an id count as one screen:
// with the pattern "/stats/category/:id" and the path "/stats/category/42" the name is the
// pattern. With neither, the root is reported.
QString AnalyticsService::screenNameOf(const QString& pattern, const QString& path) {
    if (!pattern.isEmpty()) return pattern;
    if (!path.isEmpty()) return path;
    return QStringLiteral("/");
}

// Sends up to three events in a fixed order: the screen view, a report view for the statistics
// pages, then the navigation. The screen view comes first because it updates the current screen,
// which logEvent() attaches to the other two.
void AnalyticsService::onRouteChanged(const QString& pattern, const QString& path) {
    const QString screen = screenNameOf(pattern, path);
    // A change of path under the same pattern yields the same name and is not a new view. While no
    // screen is set the comparison is false, so the first route passes.
    if (_currentScreen == screen) return;
    // Has to be copied before logScreenView(), which overwrites the current screen; afterwards the
    // origin for the navigate event would be the new screen.
    const std::optional<QString> oldScreen = _currentScreen;
    logScreenView(screen);
    // The two fixed pages are matched exactly, the category detail by prefix. The closing slash of
    // that prefix keeps "/stats/category-analysis" from counting as a detail page.
    if (screen == QStringLiteral("/stats/weekly")) {
        logReportView(QStringLiteral("weekly_summary"));
    } else if (screen == QStringLiteral("/stats/category-analysis")) {
        logReportView(QStringLiteral("category_analysis"));
    } else if (screen.startsWith(QStringLiteral("/stats/category/"))) {
        logReportView(QStringLiteral("category_detail"));
    }
    // The first screen after start has no origin, so no navigate event goes out for it.
    if (oldScreen && *oldScreen != screen) logNavigate(*oldScreen, screen);
}

// Moves the screens on before sending, so later events name the right screen even if this call to
// the client fails. Repeats are filtered only in onRouteChanged(): a direct second call with the
// same name makes the previous screen equal to the current one.
void AnalyticsService::logScreenView(const QString& screenName) {
    _previousScreen = _currentScreen;
    _currentScreen = screenName;
    try {
        // Uses the client's screen call and not logEvent(), so the platform and screen defaults
        // are not added here.
        _client.screen(screenName, Json{{"screen_class", screenName}});
    } catch (const std::exception& error) {
        log::warning(kTag, QStringLiteral("screen 발사 실패(무시): ") + QString::fromUtf8(error.what()));
    }
}

// All five parameters are strings and the id is the second of them, so the compiler does not
// notice swapped arguments. The id is passed on separately; the others become properties beside
// the fixed platform and system.
void AnalyticsService::identifyUser(const QString& appVersion, const QString& distinctId, const QString& installDate,
                                    const QString& locale, const QString& osVersion) {
    try {
        _client.identify(distinctId, Json{{"app_version", appVersion}, {"platform", "desktop"}, {"os", "windows"},
                                          {"os_version", osVersion}, {"locale", locale}, {"install_date", installDate}});
    } catch (const std::exception& error) {
        log::warning(kTag, QStringLiteral("identify 실패(무시): ") + QString::fromUtf8(error.what()));
    }
}

// --- shell, navigation, settings ------------------------------------------------

void AnalyticsService::logFirstOpen() { logEvent(QStringLiteral("first_open"), Json::object()); }

// Before the second screen view there is no previous screen; its value is null then, and
// logEvent() leaves the key out.
void AnalyticsService::logAppForeground() {
    logEvent(QStringLiteral("app_foreground"), Json{{"screen", opt(_currentScreen)}, {"previous_screen", opt(_previousScreen)}});
}

void AnalyticsService::logAppBackground() {
    logEvent(QStringLiteral("app_background"), Json{{"screen", opt(_currentScreen)}, {"previous_screen", opt(_previousScreen)}});
    // Comes after the event, so that the background event can be part of what is persisted. If the
    // order were reversed, it would miss this save.
    _client.persistQueue();
}

void AnalyticsService::logNavigate(const QString& fromScreen, const QString& toScreen) {
    logEvent(QStringLiteral("navigate"), Json{{"from_screen", fromScreen}, {"to_screen", toScreen}});
}

void AnalyticsService::logReportView(const QString& reportType) {
    logEvent(QStringLiteral("report_view"), Json{{"report_type", reportType}});
}

void AnalyticsService::logUiClick(const QString& element, const std::optional<QString>& feature,
                                  const std::optional<QString>& action, const std::optional<QString>& screen) {
    // A missing action counts as a "tap". A screen given by the caller wins over the current one,
    // which helps when the click belongs to a page other than the one last routed to.
    logEvent(QStringLiteral("ui_click"), Json{{"element", element},
                                              {"action", action.value_or(QStringLiteral("tap"))},
                                              {"screen", screen ? Json(*screen) : opt(_currentScreen)},
                                              {"feature", opt(feature)}});
}

void AnalyticsService::logMoreMenuTapped(const QString& menuItem) {
    logEvent(QStringLiteral("more_menu_tapped"), Json{{"menu_item", menuItem}});
}

// The value is sent exactly as passed in, with no bucket or trimming, so callers decide how much
// of a setting it reveals.
void AnalyticsService::logSettingChanged(const QString& setting, const QString& value) {
    logEvent(QStringLiteral("setting_changed"), Json{{"setting", setting}, {"value", value}});
}

void AnalyticsService::logNotificationSettingChanged(const QString& type, bool enabled) {
    logEvent(QStringLiteral("notification_setting_changed"), Json{{"type", type}, {"enabled", enabled}});
}

// --- entry, images, search, files -----------------------------------------------

void AnalyticsService::logExpenseSaved(const ExpenseSavedEvent& event) {
    // Adding and editing share one set of properties, and only the event name at the end differs,
    // so a property added here appears in both. An amount of 12'500 goes out as "10k-30k".
    Json properties = Json::object();
    properties["amount_bucket"] = amountBucket(event.amount);
    properties["ledger_scope"] = event.ledgerScope;
    properties["has_payment_method"] = event.hasPaymentMethod;
    addCategory(properties, event.category, /*withDefaultFlag=*/true);
    properties["input_source"] = event.inputSource;
    properties["has_items"] = event.hasItems;
    properties["has_memo"] = event.hasMemo;
    // An unset flag leaves the key out, which keeps "not known" apart from a memo with a single
    // line.
    properties["memo_multiline"] = opt(event.memoMultiline);
    properties["is_fixed"] = event.isFixed;
    properties["has_installment"] = event.hasInstallment;
    logEvent(event.isEdit ? QStringLiteral("edit_transaction") : QStringLiteral("add_transaction"), properties);
}

void AnalyticsService::logExpenseDeleted(const QString& source, const std::optional<QString>& categoryName,
                                         const QString& ledgerScope) {
    // Unlike in the save events, the name is neither trimmed nor replaced by "unknown"; without a
    // name the key is missing.
    logEvent(QStringLiteral("delete_transaction"),
             Json{{"source", source}, {"category_name", opt(categoryName)}, {"ledger_scope", ledgerScope}});
}

void AnalyticsService::logIncomeSaved(const IncomeSavedEvent& event) {
    Json properties = Json::object();
    properties["amount_bucket"] = amountBucket(event.amount);
    properties["ledger_scope"] = event.ledgerScope;
    // Leaves out category_is_default, but category_type is still worked out from the same flag, so
    // the distinction is not lost for incomes.
    addCategory(properties, event.category, /*withDefaultFlag=*/false);
    properties["has_source"] = event.hasSource;
    properties["has_memo"] = event.hasMemo;
    properties["is_fixed_income"] = event.isFixedIncome;
    logEvent(event.isEdit ? QStringLiteral("edit_income") : QStringLiteral("add_income"), properties);
}

void AnalyticsService::logIncomeDeleted(const QString& ledgerScope) {
    logEvent(QStringLiteral("delete_income"), Json{{"ledger_scope", ledgerScope}});
}

void AnalyticsService::logEntryTypeConverted() {
    // The direction is fixed because this event stands for one conversion only, from income to
    // expense.
    logEvent(QStringLiteral("entry_type_converted"), Json{{"direction", "income_to_expense"}});
}

void AnalyticsService::logEntrySuggestionPicked(const QString& field) {
    logEvent(QStringLiteral("entry_suggestion_picked"), Json{{"field", field}});
}

void AnalyticsService::logExpenseLedgerMoved(const QString& fromLedgerScope, const QString& toLedgerScope) {
    logEvent(QStringLiteral("move_transaction_ledger"),
             Json{{"from_ledger_scope", fromLedgerScope}, {"to_ledger_scope", toLedgerScope}});
}

void AnalyticsService::logInstallmentCreated(qint64 totalAmount, int months) {
    // The total is reduced to a class while the number of months stays exact: 600'000 over 12
    // months gives "500k+" and 12.
    logEvent(QStringLiteral("installment_created"), Json{{"total_amount_bucket", amountBucket(totalAmount)}, {"months", months}});
}

void AnalyticsService::logInstallmentCompleted(int totalMonths, bool wasEarly) {
    logEvent(QStringLiteral("installment_completed"), Json{{"total_months", totalMonths}, {"was_early", wasEarly}});
}

void AnalyticsService::logInstallmentPaymentModified(const QString& modificationType) {
    logEvent(QStringLiteral("installment_payment_modified"), Json{{"modification_type", modificationType}});
}

void AnalyticsService::logExpenseImageUploaded(const QString& kind, const QString& compressor, qint64 bytes) {
    // Integer division drops the remainder: 1'536 bytes give 1, and a file below 1'024 bytes gives
    // 0, which does not mean that it was empty.
    logEvent(QStringLiteral("expense_image_uploaded"),
             Json{{"kind", kind}, {"compressor", compressor}, {"bytes_kb", bytes / 1024}});
}

void AnalyticsService::logExpenseImageDeleted(const QString& kind) {
    logEvent(QStringLiteral("expense_image_deleted"), Json{{"kind", kind}});
}

void AnalyticsService::logExpenseImageRestore(const QString& result) {
    logEvent(QStringLiteral("expense_image_restore"), Json{{"result", result}});
}

void AnalyticsService::logExpenseImageViewerOpened(const QString& entry, int count) {
    logEvent(QStringLiteral("expense_image_viewer_opened"), Json{{"entry", entry}, {"count", count}});
}

void AnalyticsService::logExpenseImageSaved(const QString& kind, const QString& result) {
    logEvent(QStringLiteral("expense_image_saved"), Json{{"kind", kind}, {"result", result}});
}

void AnalyticsService::logExpenseAttachmentAdded(const QString& source, int countAfter, bool draft) {
    logEvent(QStringLiteral("expense_attachment_added"), Json{{"source", source}, {"count_after", countAfter}, {"draft", draft}});
}

void AnalyticsService::logSearchExecuted(const SearchExecutedEvent& event) {
    // The amount filter is a constant and is not read from the event. The entry types are left out
    // when they are not set.
    logEvent(QStringLiteral("search_executed"),
             Json{{"result_count", event.resultCount}, {"has_date_filter", event.hasDateFilter},
                  {"has_category_filter", event.hasCategoryFilter}, {"has_keyword_filter", event.hasKeywordFilter},
                  {"has_amount_filter", false}, {"period_filter", event.periodFilter},
                  {"entry_types", opt(event.entryTypes)}});
}

void AnalyticsService::logSearchResultTapped() { logEvent(QStringLiteral("search_result_tapped"), Json::object()); }

void AnalyticsService::logExportData(const QString& format) {
    logEvent(QStringLiteral("export_data"), Json{{"format", format}});
}

void AnalyticsService::logImportData(const QString& format, bool success, int errorCount) {
    logEvent(QStringLiteral("import_data"), Json{{"format", format}, {"success", success}, {"error_count", errorCount}});
}

// The entry for events whose name and properties are put together elsewhere. Anything that is not
// an object, null included, is replaced by an empty object, so the event still goes out; an array
// would otherwise be merged under its indexes as keys.
void AnalyticsService::captureEvent(const QString& event, const Json& properties) {
    logEvent(event, properties.is_object() ? properties : Json::object());
}

// --- budgets, categories, payment methods ---------------------------------------

void AnalyticsService::logBudgetSet(const BudgetSetEvent& event) {
    // Limits and incomes go out as classes. A budget of 0 is reported as "0" and not left out, so
    // a cleared value can still be seen.
    Json properties = Json::object();
    properties["ledger_scope"] = event.ledgerScope;
    properties["budget_bucket"] = amountBucket(event.budget);
    properties["income_bucket"] = amountBucket(event.income);
    properties["input_mode"] = event.inputMode;
    // Tests whether a seed is present, not whether it is positive: a seed of 0 is sent as "0",
    // while a missing one adds no key.
    if (event.dailySeed) properties["daily_seed_bucket"] = amountBucket(*event.dailySeed);
    // Repeats the budget's class under its own key only when the user works with a monthly figure
    // above zero. In "monthly" mode 400'000 gives "300k-500k" under both keys; in another mode
    // only budget_bucket is present.
    if (event.inputMode == QStringLiteral("monthly") && event.budget > 0) {
        properties["monthly_input_bucket"] = amountBucket(event.budget);
    }
    properties["category_filter_count"] = event.categoryFilterCount;
    // Derived from the count, so that the flag and the number cannot contradict each other.
    properties["category_filter_enabled"] = event.categoryFilterCount > 0;
    logEvent(QStringLiteral("budget_set"), properties);
}

void AnalyticsService::logBudgetModeChanged(const QString& ledgerScope, const QString& fromMode, const QString& toMode,
                                            int cycleDay) {
    logEvent(QStringLiteral("budget_mode_changed"),
             Json{{"ledger_scope", ledgerScope}, {"from_mode", fromMode}, {"to_mode", toMode}, {"cycle_day", cycleDay}});
}

void AnalyticsService::logBudgetStartDayChanged(const QString& ledgerScope, int fromDay, int toDay, bool useLastDayOfMonth) {
    logEvent(QStringLiteral("budget_start_day_changed"),
             Json{{"ledger_scope", ledgerScope}, {"from_day", fromDay}, {"to_day", toDay},
                  {"use_last_day_of_month", useLastDayOfMonth}});
}

void AnalyticsService::logBudgetCleared(const QString& ledgerScope, const QString& fromMode, int cycleDay) {
    logEvent(QStringLiteral("budget_cleared"), Json{{"ledger_scope", ledgerScope}, {"from_mode", fromMode}, {"cycle_day", cycleDay}});
}

void AnalyticsService::logBudgetReportViewed(const std::optional<QString>& source) {
    // A missing source becomes "unknown" and is not dropped, so such views stay countable as a
    // group of their own. The filter flag is a constant.
    logEvent(QStringLiteral("budget_report_viewed"),
             Json{{"source", source.value_or(QStringLiteral("unknown"))}, {"has_custom_budget_filter", false}});
}

void AnalyticsService::logBudgetReportBudgetSelected(const QString& budgetType) {
    logEvent(QStringLiteral("budget_report_budget_selected"), Json{{"budget_type", budgetType}});
}

void AnalyticsService::logCustomBudgetChanged(const CustomBudgetChangedEvent& event) {
    // An empty list of categories means that the budget covers all of them: the event then has an
    // empty array, a count of 0 and is_all_categories true.
    logEvent(QStringLiteral("custom_budget_changed"),
             Json{{"action", event.action}, {"ledger_scope", event.ledgerScope}, {"name", event.name},
                  {"category_names", textList(event.categoryNames)}, {"category_count", event.categoryNames.size()},
                  {"is_all_categories", event.categoryNames.isEmpty()}, {"period_type", event.periodType},
                  {"recur_interval_days", event.recurIntervalDays}, {"rollover_enabled", event.rolloverEnabled},
                  {"amount_bucket", amountBucket(event.amount)},
                  {"apply_mode", event.action == QStringLiteral("updated") ? opt(event.applyMode) : Json(nullptr)}});
}

void AnalyticsService::logCustomBudgetRolloverViewed(const QString& source) {
    logEvent(QStringLiteral("custom_budget_rollover_viewed"), Json{{"source", source}});
}

void AnalyticsService::logCategoryCreated(const QString& categoryName, const QString& ledgerScope) {
    // The name is trimmed, but a blank one stays an empty string, without the "unknown" that the
    // entry events use. The exclusion flag is a constant.
    logEvent(QStringLiteral("category_created"),
             Json{{"category_name", categoryName.trimmed()}, {"is_budget_excluded", false}, {"ledger_scope", ledgerScope}});
}

void AnalyticsService::logCategoryEdited(const QString& categoryName, const QStringList& fieldsChanged,
                                         const QString& ledgerScope) {
    // The changed fields become one string, so "name" and "icon" are sent as "name,icon". With no
    // fields the string is empty and still sent, as only nulls are dropped.
    logEvent(QStringLiteral("category_edited"), Json{{"category_name", categoryName.trimmed()},
                                                     {"fields_changed", fieldsChanged.join(QLatin1Char(','))},
                                                     {"ledger_scope", ledgerScope}});
}

void AnalyticsService::logCategoryDeleted(const std::optional<QString>& categoryName, const QString& ledgerScope) {
    // The fallback is spelt with a capital here, while trimmedCategoryName() gives "unknown"; a
    // query over both kinds of event has to expect both spellings.
    logEvent(QStringLiteral("category_deleted"),
             Json{{"category_name", categoryName.value_or(QStringLiteral("Unknown"))}, {"ledger_scope", ledgerScope}});
}

void AnalyticsService::logCategoryBudgetSet(const QString& categoryName, qint64 amount, bool isFirstTime,
                                            const QString& ledgerScope) {
    // The name is sent as given. An amount of 0 falls into the class "0", apart from the smallest
    // budgets in "0-1k".
    logEvent(QStringLiteral("category_budget_set"), Json{{"category_name", categoryName}, {"amount_bucket", amountBucket(amount)},
                                                         {"is_first_time", isFirstTime}, {"ledger_scope", ledgerScope}});
}

void AnalyticsService::logPaymentMethodChanged(const QString& action, int totalCount, const QString& ledgerScope) {
    logEvent(QStringLiteral("payment_method_changed"),
             Json{{"action", action}, {"total_count", totalCount}, {"ledger_scope", ledgerScope}});
}

// --- statistics and share cards --------------------------------------------------

void AnalyticsService::logStatsPeriodChanged(const QString& fromPeriod, const QString& toPeriod) {
    logEvent(QStringLiteral("stats_period_changed"), Json{{"from_period", fromPeriod}, {"to_period", toPeriod}});
}

void AnalyticsService::logStatsMonthChanged(int year, int month) {
    logEvent(QStringLiteral("stats_month_changed"), Json{{"year", year}, {"month", month}});
}

void AnalyticsService::logStatsSectionViewed(const QString& section) {
    logEvent(QStringLiteral("stats_section_viewed"), Json{{"section", section}});
}

void AnalyticsService::logStatsEntryTypeChanged(const QString& entryType, const QString& ledgerScope) {
    logEvent(QStringLiteral("stats_entry_type_changed"), Json{{"entry_type", entryType}, {"ledger_scope", ledgerScope}});
}

void AnalyticsService::logStatsChartViewModeChanged(const QString& mode) {
    // The chart is fixed, since this event describes the view mode of the daily trend alone.
    logEvent(QStringLiteral("stats_chart_view_mode_changed"), Json{{"chart", "daily_trend"}, {"mode", mode}});
}

void AnalyticsService::logStatsCategoryTapped(const QString& categoryName, const QString& source) {
    logEvent(QStringLiteral("stats_category_tapped"), Json{{"category_name", categoryName}, {"source", source}});
}

void AnalyticsService::logShareCardOpen(const QString& entry, int cards, const QStringList& cardTypes) {
    // The number of cards is the caller's own figure and is not taken from the list of types, so
    // the caller has to keep the two in step.
    logEvent(QStringLiteral("share_card_open"), Json{{"entry", entry}, {"cards", cards}, {"card_types", textList(cardTypes)}});
}

void AnalyticsService::logShareCardShared(const QString& cardType, const QString& ratio, bool amountHidden,
                                          const QString& entry) {
    logEvent(QStringLiteral("share_card_shared"),
             Json{{"card_type", cardType}, {"ratio", ratio}, {"amount_hidden", amountHidden}, {"entry", entry}});
}

void AnalyticsService::logShareCardSaved(const QString& cardType, const QString& ratio, bool amountHidden,
                                         const QString& entry) {
    logEvent(QStringLiteral("share_card_saved"),
             Json{{"card_type", cardType}, {"ratio", ratio}, {"amount_hidden", amountHidden}, {"entry", entry}});
}

void AnalyticsService::logShareCardFailed(const QString& action, const QString& cardType, const QString& ratio,
                                          const QString& entry) {
    // Carries the action that failed, which the success events express through their names, and
    // says nothing about hidden amounts.
    logEvent(QStringLiteral("share_card_failed"),
             Json{{"action", action}, {"card_type", cardType}, {"ratio", ratio}, {"entry", entry}});
}

// --- AI, batch, report ------------------------------------------------------------

void AnalyticsService::logAiApiCall(const QString& requestType, bool isBatch, int itemCount) {
    // Reached from the AI client through AnalyticsServiceAiAnalytics, as are the next three
    // methods; a change to their parameters has to be made in the AiAnalytics port and in the
    // adapter too.
    logEvent(QStringLiteral("ai_api_call"), Json{{"request_type", requestType}, {"is_batch", isBatch}, {"item_count", itemCount}});
}

void AnalyticsService::logAiParseResult(const QString& requestType, int processed, int rateLimited, int successCount,
                                        int failCount) {
    logEvent(QStringLiteral("ai_parse_result"),
             Json{{"request_type", requestType}, {"processed", processed}, {"rate_limited", rateLimited},
                  {"success_count", successCount}, {"fail_count", failCount}});
}

void AnalyticsService::logAiRateLimitHit(const QString& limitType, int dailyCount, int dailyLimit, int monthlyCount,
                                         int monthlyLimit) {
    // The four numbers come as a daily pair and then a monthly pair, each with the count before
    // the limit. They are all plain ints, so a swapped pair compiles and only shows in the
    // reports.
    logEvent(QStringLiteral("ai_rate_limit_hit"),
             Json{{"limit_type", limitType}, {"daily_count", dailyCount}, {"daily_limit", dailyLimit},
                  {"monthly_count", monthlyCount}, {"monthly_limit", monthlyLimit}});
}

void AnalyticsService::logEdgeFunction503Retry(int attempt, bool succeeded) {
    logEvent(QStringLiteral("edge_function_503_retry"), Json{{"attempt", attempt}, {"succeeded", succeeded}});
}

// Goes directly to the client, so platform and screen are not added. With no null filter on this
// path, optional values have to go through addIfPresent(). Whatever is thrown, std::exception or
// not, is dropped without a log line.
void AnalyticsService::logAiAnalysisCompleted(const AiAnalysisCompletedEvent& event) {
    try {
        Json properties{{"trace_id", event.traceId}, {"source_type", event.sourceType}, {"success", event.success},
                        {"auto_discarded", event.autoDiscarded}, {"ai_returned_empty", event.aiReturnedEmpty}};
        addIfPresent(properties, "ai_amount_digits", event.aiAmountDigits);
        addIfPresent(properties, "ai_store_length", event.aiStoreLength);
        addIfPresent(properties, "ai_category", event.aiCategory);
        // logRecognition() sets the same literal; both have to change together if the AI events
        // are to name the same version.
        properties["prompt_version"] = "v1";
        addIfPresent(properties, "payment_pattern_check_triggered", event.paymentPatternCheckTriggered);
        _client.capture(QStringLiteral("ai_analysis_completed"), properties);
    } catch (...) {
    }
}

// Sends the text and the store value exactly as received. Nothing is masked or encrypted here, so
// the caller must have done that before the call. Direct capture, as in logAiAnalysisCompleted().
void AnalyticsService::logSuspiciousNotification(const SuspiciousNotificationEvent& event) {
    try {
        Json properties{{"trace_id", event.traceId}, {"trigger_reason", event.triggerReason},
                        {"anonymized_text", event.anonymizedText}};
        addIfPresent(properties, "app_name", event.appName);
        addIfPresent(properties, "captured_at_ms", event.capturedAtMs);
        addIfPresent(properties, "ai_parsed_date", event.aiParsedDate);
        addIfPresent(properties, "ai_parsed_time", event.aiParsedTime);
        addIfPresent(properties, "ai_store_encrypted", event.aiStoreEncrypted);
        addIfPresent(properties, "ai_category", event.aiCategory);
        addIfPresent(properties, "pair_trace_id", event.pairTraceId);
        _client.capture(QStringLiteral("suspicious_notification"), properties);
    } catch (...) {
    }
}

// Reports the single comparisons next to the result they led to, so that a decision can be
// explained afterwards. It follows the same direct path, with no defaults added and no log line on
// failure.
void AnalyticsService::logMatchCheckPerformed(const MatchCheckEvent& event) {
    try {
        Json properties{{"trace_id", event.traceId}, {"is_cross_app", event.isCrossApp}, {"amount_match", event.amountMatch},
                        {"store_compared", event.storeCompared}, {"date_match", event.dateMatch},
                        {"time_match", event.timeMatch}, {"result", event.result}};
        // One name fills two keys, so both are present or both are missing; the other app's name
        // is independent of them.
        if (event.appName) {
            properties["app_name"] = *event.appName;
            properties["item_app_name"] = *event.appName;
        }
        addIfPresent(properties, "other_app_name", event.otherAppName);
        _client.capture(QStringLiteral("match_check_performed"), properties);
    } catch (...) {
    }
}

// The common path of the two recognition events: it takes the caller's facts, then overwrites the
// keys whose content is settled here. Because this happens last, facts cannot override the length
// class or the prompt version.
void AnalyticsService::logRecognition(const QString& event, const Json& facts) {
    Json properties = facts.is_object() ? facts : Json::object();
    // The key is checked before it is read, since the facts may lack it. A missing, textual or
    // fractional length counts as 0: 180 gives the class "51-200", but "180" as a string gives
    // "0".
    const qint64 textLength = properties.contains("text_length") && properties["text_length"].is_number_integer()
                                  ? properties["text_length"].get<qint64>()
                                  : 0;
    // Written back so that the length and its class agree even when the facts held something
    // unusable.
    properties["text_length"] = textLength;
    properties["text_length_bucket"] = lengthBucket(textLength);
    properties["prompt_version"] = "v1";
    // The store name never goes out in these events, not even pseudonymised.
    properties["ai_store_encrypted"] = nullptr;
    // The null set above replaces whatever the facts held under that key, and logEvent() then
    // drops it, so the key itself is not sent.
    logEvent(event, properties);
}

void AnalyticsService::logAiRecognitionDecision(const Json& facts) {
    logRecognition(QStringLiteral("ai_recognition_decision"), facts);
}

void AnalyticsService::logAiRecognitionQuality(const Json& facts) {
    logRecognition(QStringLiteral("ai_recognition_quality"), facts);
}

void AnalyticsService::logBatchQueueViewed(int pendingCount, int analyzingCount, int reviewReadyCount) {
    logEvent(QStringLiteral("batch_queue_viewed"), Json{{"pending_count", pendingCount}, {"analyzing_count", analyzingCount},
                                                        {"review_ready_count", reviewReadyCount}});
}

void AnalyticsService::logBatchBulkSaved(int itemCount) {
    // The number of duplicates is a constant; only the number of saved items comes from the
    // caller.
    logEvent(QStringLiteral("batch_bulk_saved"), Json{{"item_count", itemCount}, {"duplicate_count", 0}});
}

void AnalyticsService::logAdLimitDialogShown(const QString& limitType, const QString& source) {
    logEvent(QStringLiteral("ad_limit_dialog_shown"), Json{{"limit_type", limitType}, {"source", source}});
}

void AnalyticsService::logAdLimitDialogAction(const QString& limitType) {
    // Closing is the one action that this event reports, so the caller passes only the kind of
    // limit.
    logEvent(QStringLiteral("ad_limit_dialog_action"), Json{{"action", "close"}, {"limit_type", limitType}});
}

void AnalyticsService::logAdGateOutcome(const QString& outcome) {
    logEvent(QStringLiteral("ad_gate_outcome"), Json{{"surface", "ai_report"}, {"outcome", outcome}});
}

void AnalyticsService::logAiReportOutcome(const QString& surface, const std::optional<QString>& kind, const QString& outcome,
                                          bool regenerated, const std::optional<QString>& detail,
                                          std::optional<bool> dataThin) {
    // A missing kind becomes "unknown" so that the outcome can still be grouped, while a missing
    // detail or data_thin is left out. A data_thin of false is kept and so differs from one that
    // was never determined.
    logEvent(QStringLiteral("ai_report_outcome"),
             Json{{"surface", surface}, {"kind", kind.value_or(QStringLiteral("unknown"))}, {"outcome", outcome},
                  {"regenerated", regenerated}, {"detail", opt(detail)}, {"data_thin", opt(dataThin)}});
}

void AnalyticsService::logAiReportSentenceRejected(const QString& reason, const QString& detail) {
    logEvent(QStringLiteral("ai_report_sentence_rejected"), Json{{"reason", reason}, {"detail", detail}});
}

// --- announcements and feedback ----------------------------------------------------

void AnalyticsService::logAppContentLoadResult(const QString& surface, bool success, std::optional<int> itemCount,
                                               std::optional<int> fetchedCount, std::optional<int> visibleCount,
                                               std::optional<int> eligibleCount, const std::optional<QString>& errorCode) {
    // Success and failure carry different keys: counts in the one case, the error code in the
    // other. Counts passed with a failure, or a code passed with a success, are ignored.
    Json properties{{"surface", surface}, {"success", success}};
    if (success) {
        properties["item_count"] = opt(itemCount);
        properties["fetched_count"] = opt(fetchedCount);
        properties["visible_count"] = opt(visibleCount);
        // Only the start-up popup reports how many items were eligible; on another surface the
        // number is not sent even if the caller has one.
        if (surface == QStringLiteral("startup_popup")) properties["eligible_count"] = opt(eligibleCount);
    } else {
        properties["error_code"] = opt(errorCode);
    }
    logEvent(QStringLiteral("app_content_load_result"), properties);
}

void AnalyticsService::logAppContentImpression(const AppContentRef& content, std::optional<int> position,
                                               const QString& source, bool hasImage) {
    Json properties = contentProperties(content);
    // Position 0 is a real place in the list and is sent; only an unset position is left out.
    properties["position"] = opt(position);
    properties["source"] = source;
    properties["has_image"] = hasImage;
    logEvent(QStringLiteral("app_content_impression"), properties);
}

void AnalyticsService::logAppContentDetailViewed(const AppContentRef& content, const QString& source) {
    Json properties = contentProperties(content);
    // Has to follow contentProperties(), whose surface it replaces: the content's own surface is
    // not reported for a detail view.
    properties["surface"] = "detail";
    properties["source"] = source;
    logEvent(QStringLiteral("app_content_detail_viewed"), properties);
}

void AnalyticsService::logAppContentAction(const AppContentRef& content, const QString& action, const QString& actionType,
                                           const std::optional<QString>& actionTarget, const QString& destination,
                                           const QString& result, std::optional<int> position) {
    // Keeps the content's surface, so an action can be related to the impression on the same
    // surface. The target and the position are left out when they are not set.
    Json properties = contentProperties(content);
    properties["action"] = action;
    properties["action_type"] = actionType;
    properties["action_target"] = opt(actionTarget);
    properties["destination"] = destination;
    properties["result"] = result;
    properties["position"] = opt(position);
    logEvent(QStringLiteral("app_content_action"), properties);
}

void AnalyticsService::logFeedbackFormOpened(const FeedbackAttribution& attribution) {
    // Without any attribution the object holds only nulls, and the event goes out with just the
    // defaults of logEvent().
    Json properties = Json::object();
    addAttribution(properties, attribution);
    logEvent(QStringLiteral("feedback_form_opened"), properties);
}

void AnalyticsService::logFeedbackSubmitResult(const QString& type, const QString& message, bool hasContact, bool success,
                                               const std::optional<QString>& errorCode,
                                               const FeedbackAttribution& attribution) {
    // Only the class of the message's length is sent, not its text: 120 characters give "51-200".
    // size() counts UTF-16 units, so an emoji outside the basic plane counts as two.
    Json properties{{"type", type}, {"message_length_bucket", lengthBucket(message.size())},
                    {"has_contact", hasContact}, {"success", success}};
    // A failure without a code is reported as "unknown", whereas logAppContentLoadResult() leaves
    // the key out. On success the code is ignored.
    if (!success) properties["error_code"] = errorCode.value_or(QStringLiteral("unknown"));
    addAttribution(properties, attribution);
    logEvent(QStringLiteral("feedback_submit_result"), properties);
}

}  // namespace quillet
