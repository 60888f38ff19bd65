/*
 * Gives the app typed calls for reporting product events, so callers pass facts instead of
 * building JSON. Events with many facts travel as small structs with defaults; the rest take plain
 * arguments. The service holds a reference to a PostHogClient, which stamps the records, queues
 * them and sends them in batches. Its own state is small: the current and previous screen, and a
 * flag for the router. The client must have gone through init first, because until then its
 * capture and identify queue nothing.
 */
#pragma once

#include "base/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

// A forward declaration is enough because the client is held by reference; code that uses what
// client() returns must include posthog_client.h itself.
class PostHogClient;

// A category as the expense and income events describe it. `isDefault` is
// empty when the caller does not know which kind it is.
struct AnalyticsCategory {
    QString name;
    // Testing the optional only tells whether the kind is known. One that holds false still tests
    // as true, so read the value as well.
    std::optional<bool> isDefault;
};

// A default-constructed event describes a new, manually entered personal expense of amount 0 with
// no extras, so a caller sets only what differs. The struct is an aggregate, so initialisers that
// go by position depend on the field order.
struct ExpenseSavedEvent {
    bool isEdit = false;
    qint64 amount = 0;
    QString ledgerScope = QStringLiteral("personal");
    bool hasPaymentMethod = false;
    AnalyticsCategory category;
    QString inputSource = QStringLiteral("manual");
    bool hasItems = false;
    bool hasMemo = false;
    std::optional<bool> memoMultiline;
    bool isFixed = false;
    bool hasInstallment = false;
};

// Shares isEdit, amount, ledgerScope, category and hasMemo with the expense event, with the same
// defaults; the fixed flag is isFixedIncome here but isFixed there.
struct IncomeSavedEvent {
    bool isEdit = false;
    qint64 amount = 0;
    QString ledgerScope = QStringLiteral("personal");
    AnalyticsCategory category;
    bool hasSource = false;
    bool hasMemo = false;
    bool isFixedIncome = false;
};

struct BudgetSetEvent {
    qint64 budget = 0;
    int categoryFilterCount = 0;
    // Empty is different from 0: a seed of 0 is a value the caller supplied, while budget and
    // income have no way to say unknown.
    std::optional<qint64> dailySeed;
    qint64 income = 0;
    // Has no default, so an event left unfilled carries an empty string, which is none of the
    // three listed modes.
    QString inputMode;  // "monthly", "daily", "daily_cumulative"
    QString ledgerScope = QStringLiteral("personal");
};

struct CustomBudgetChangedEvent {
    QString action;  // "created", "updated", "deleted"
    QString ledgerScope = QStringLiteral("personal");
    QString name;
    QStringList categoryNames;
    QString periodType;
    int recurIntervalDays = 0;
    bool rolloverEnabled = false;
    qint64 amount = 0;
    std::optional<QString> applyMode;  // "updated" only
};

struct SearchExecutedEvent {
    int resultCount = 0;
    bool hasDateFilter = false;
    bool hasCategoryFilter = false;
    bool hasKeywordFilter = false;
    QString periodFilter;
    std::optional<QString> entryTypes;
};

// Nothing in the struct ties success, autoDiscarded and aiReturnedEmpty together, so the caller
// must set a consistent combination.
struct AiAnalysisCompletedEvent {
    QString traceId;
    QString sourceType;
    bool success = false;
    bool autoDiscarded = false;
    bool aiReturnedEmpty = false;
    std::optional<int> aiAmountDigits;
    std::optional<int> aiStoreLength;
    std::optional<QString> aiCategory;
    std::optional<bool> paymentPatternCheckTriggered;
};

// The texts are already redacted by the caller; the store name comes only as
// its pseudonym.
struct SuspiciousNotificationEvent {
    QString traceId;
    QString triggerReason;
    // A plain string that does no redaction of its own: raw text put here stays raw.
    QString anonymizedText;
    std::optional<QString> appName;
    std::optional<qint64> capturedAtMs;
    std::optional<QString> aiParsedDate;
    std::optional<QString> aiParsedTime;
    std::optional<QString> aiStoreEncrypted;
    std::optional<QString> aiCategory;
    std::optional<QString> pairTraceId;
};

struct MatchCheckEvent {
    QString traceId;
    bool isCrossApp = false;
    bool amountMatch = false;
    bool storeCompared = false;
    // Four words rather than a bool, so that a date missing on one or both sides stays distinct
    // from two dates that differ.
    QString dateMatch;  // "both_null", "one_null", "both_match", "diff"
    QString timeMatch;
    QString result;     // "matched", "no_match"
    std::optional<QString> appName;
    std::optional<QString> otherAppName;
};

// Groups the fields that the impression, detail and action calls share, so that all three describe
// a piece of content in the same way.
struct AppContentRef {
    QString contentId;
    QString slug;
    QString kind;
    QString surface;
    int displayRevision = 0;
};

// A default-constructed value states no origin at all. Both feedback calls take this type, so pass
// the same value to each if opening and submitting are to agree.
struct FeedbackAttribution {
    std::optional<QString> source;
    std::optional<QString> sourceSurface;
    std::optional<QString> refContentId;
    std::optional<QString> refSlug;
    std::optional<QString> refKind;
};

// The one place that names product-analytics events. Each method turns its
// arguments into the event's properties (amounts and lengths as buckets),
// adds the common ones and queues the event in the batching client. None of
// them ever throws or waits: analytics must never disturb the caller.
class AnalyticsService {
public:
    // Keeps a reference and takes no ownership, so the client must outlive the service.
    explicit AnalyticsService(PostHogClient& client);
    static AnalyticsService& instance();

    // Const on the service does not extend to the client: holders of a const service can still
    // queue or flush through this reference.
    PostHogClient& client() const { return _client; }
    // Returns a reference to the member, so what is seen through it changes when the member does;
    // copy it to keep a name across later calls.
    const std::optional<QString>& currentScreen() const { return _currentScreen; }
    const std::optional<QString>& previousScreen() const { return _previousScreen; }

    // Router screen tracking: the navigator reports each location change with
    // the matched route's pattern; the first attach wins, later ones do nothing.
    bool attachRouter();
    bool isRouterAttached() const { return _routerAttached; }
    void onRouteChanged(const QString& pattern, const QString& path);
    // Static, so a name can be worked out from a pattern and a path without a service object.
    static QString screenNameOf(const QString& pattern, const QString& path);

    void logScreenView(const QString& screenName);
    // The app version comes first and the id second, while PostHogClient::identify takes the id
    // first. All five arguments are strings, so a wrong order still compiles.
    void identifyUser(const QString& appVersion, const QString& distinctId, const QString& installDate,
                      const QString& locale, const QString& osVersion);

    // Application shell, navigation, settings.
    void logFirstOpen();
    void logAppForeground();
    // Queues the event, then persists the client's queue (synchronously, so it
    // is safe to call while the window closes).
    void logAppBackground();
    void logNavigate(const QString& fromScreen, const QString& toScreen);
    void logReportView(const QString& reportType);
    // A plain QString argument, even an empty one, becomes an optional that holds a value.
    // AnalyticsShellAdapter therefore turns empty strings into nullopt before it calls this.
    void logUiClick(const QString& element, const std::optional<QString>& feature = {},
                    const std::optional<QString>& action = {}, const std::optional<QString>& screen = {});
    void logMoreMenuTapped(const QString& menuItem);
    void logSettingChanged(const QString& setting, const QString& value);
    void logNotificationSettingChanged(const QString& type, bool enabled);

    // Entry, images, search and files.
    void logExpenseSaved(const ExpenseSavedEvent& event);
    // The scope falls back to personal, so a caller deleting from another ledger must name it
    // explicitly.
    void logExpenseDeleted(const QString& source, const std::optional<QString>& categoryName,
                           const QString& ledgerScope = QStringLiteral("personal"));
    void logIncomeSaved(const IncomeSavedEvent& event);
    void logIncomeDeleted(const QString& ledgerScope = QStringLiteral("personal"));
    void logEntryTypeConverted();
    void logEntrySuggestionPicked(const QString& field);
    void logExpenseLedgerMoved(const QString& fromLedgerScope, const QString& toLedgerScope);
    // The amount comes first, then the months; both are integers, so swapped arguments still
    // compile.
    void logInstallmentCreated(qint64 totalAmount, int months);
    void logInstallmentCompleted(int totalMonths, bool wasEarly);
    void logInstallmentPaymentModified(const QString& modificationType);
    void logExpenseImageUploaded(const QString& kind, const QString& compressor, qint64 bytes);
    void logExpenseImageDeleted(const QString& kind);
    void logExpenseImageRestore(const QString& result);
    void logExpenseImageViewerOpened(const QString& entry, int count);
    void logExpenseImageSaved(const QString& kind, const QString& result);
    void logExpenseAttachmentAdded(const QString& source, int countAfter, bool draft);
    void logSearchExecuted(const SearchExecutedEvent& event);
    void logSearchResultTapped();
    void logExportData(const QString& format);
    void logImportData(const QString& format, bool success, int errorCount);
    // Events without a method of their own ("expense_image_shared").
    void captureEvent(const QString& event, const Json& properties);

    // Budgets, categories, payment methods.
    void logBudgetSet(const BudgetSetEvent& event);
    void logBudgetModeChanged(const QString& ledgerScope, const QString& fromMode, const QString& toMode, int cycleDay);
    void logBudgetStartDayChanged(const QString& ledgerScope, int fromDay, int toDay, bool useLastDayOfMonth);
    void logBudgetCleared(const QString& ledgerScope, const QString& fromMode, int cycleDay);
    void logBudgetReportViewed(const std::optional<QString>& source);
    void logBudgetReportBudgetSelected(const QString& budgetType);
    void logCustomBudgetChanged(const CustomBudgetChangedEvent& event);
    void logCustomBudgetRolloverViewed(const QString& source);
    void logCategoryCreated(const QString& categoryName, const QString& ledgerScope);
    void logCategoryEdited(const QString& categoryName, const QStringList& fieldsChanged, const QString& ledgerScope);
    // The name is optional here, unlike in the create and edit calls, so a deletion can be
    // reported even when the caller has no name for the category.
    void logCategoryDeleted(const std::optional<QString>& categoryName, const QString& ledgerScope);
    void logCategoryBudgetSet(const QString& categoryName, qint64 amount, bool isFirstTime, const QString& ledgerScope);
    void logPaymentMethodChanged(const QString& action, int totalCount, const QString& ledgerScope);

    // Statistics and share cards.
    void logStatsPeriodChanged(const QString& fromPeriod, const QString& toPeriod);
    void logStatsMonthChanged(int year, int month);
    void logStatsSectionViewed(const QString& section);
    void logStatsEntryTypeChanged(const QString& entryType, const QString& ledgerScope);
    void logStatsChartViewModeChanged(const QString& mode);
    void logStatsCategoryTapped(const QString& categoryName, const QString& source);
    void logShareCardOpen(const QString& entry, int cards, const QStringList& cardTypes);
    // Takes the same parameters as logShareCardSaved, so only the choice of method tells sharing
    // from saving.
    void logShareCardShared(const QString& cardType, const QString& ratio, bool amountHidden, const QString& entry);
    void logShareCardSaved(const QString& cardType, const QString& ratio, bool amountHidden, const QString& entry);
    void logShareCardFailed(const QString& action, const QString& cardType, const QString& ratio, const QString& entry);

    // AI service, receipt batch, AI report.
    void logAiApiCall(const QString& requestType, bool isBatch, int itemCount = 1);
    // Four counts in a row that the compiler cannot tell apart, and nothing in the signature
    // checks that they add up.
    void logAiParseResult(const QString& requestType, int processed, int rateLimited, int successCount, int failCount);
    // Each count comes right before its limit, the daily pair first: 5 of 10 today and 40 of 100
    // this month are passed as 5, 10, 40, 100.
    void logAiRateLimitHit(const QString& limitType, int dailyCount, int dailyLimit, int monthlyCount, int monthlyLimit);
    void logEdgeFunction503Retry(int attempt, bool succeeded);
    void logAiAnalysisCompleted(const AiAnalysisCompletedEvent& event);
    void logSuspiciousNotification(const SuspiciousNotificationEvent& event);
    void logMatchCheckPerformed(const MatchCheckEvent& event);
    // The caller computes the facts (see the batch subsystem); the facade adds
    // the length bucket of `text_length` and the prompt version.
    void logAiRecognitionDecision(const Json& facts);
    void logAiRecognitionQuality(const Json& facts);
    void logBatchQueueViewed(int pendingCount, int analyzingCount, int reviewReadyCount);
    void logBatchBulkSaved(int itemCount);
    void logAdLimitDialogShown(const QString& limitType, const QString& source);
    void logAdLimitDialogAction(const QString& limitType);
    void logAdGateOutcome(const QString& outcome);
    // An empty kind must be passed explicitly because it has no default, while detail and dataThin
    // may be left out. To give only dataThin, pass an empty detail before it.
    void logAiReportOutcome(const QString& surface, const std::optional<QString>& kind, const QString& outcome,
                            bool regenerated, const std::optional<QString>& detail = {},
                            std::optional<bool> dataThin = {});
    void logAiReportSentenceRejected(const QString& reason, const QString& detail);

    // Announcements and feedback.
    void logAppContentLoadResult(const QString& surface, bool success, std::optional<int> itemCount = {},
                                 std::optional<int> fetchedCount = {}, std::optional<int> visibleCount = {},
                                 std::optional<int> eligibleCount = {}, const std::optional<QString>& errorCode = {});
    // The position may be empty but must be passed; in logAppContentAction it comes last and can
    // be omitted.
    void logAppContentImpression(const AppContentRef& content, std::optional<int> position, const QString& source,
                                 bool hasImage);
    void logAppContentDetailViewed(const AppContentRef& content, const QString& source);
    void logAppContentAction(const AppContentRef& content, const QString& action, const QString& actionType,
                             const std::optional<QString>& actionTarget, const QString& destination,
                             const QString& result, std::optional<int> position = {});
    void logFeedbackFormOpened(const FeedbackAttribution& attribution);
    void logFeedbackSubmitResult(const QString& type, const QString& message, bool hasContact, bool success,
                                 const std::optional<QString>& errorCode, const FeedbackAttribution& attribution);

private:
    // Properties should be a JSON object: PostHogClient::capture merges nothing else, and it
    // writes its own $lib and $lib_version over keys of the same name.
    void logEvent(const QString& event, const Json& properties);
    void logRecognition(const QString& event, const Json& facts);

    // Being a reference, it makes the service non-assignable; a copy would share the client but
    // keep its own screens and router flag.
    PostHogClient& _client;
    // Starts empty, as does the previous screen, so readers must handle nullopt.
    std::optional<QString> _currentScreen;
    std::optional<QString> _previousScreen;
    bool _routerAttached = false;
};

}  // namespace quillet
