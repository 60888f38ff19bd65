/*
 * Turns a matched desktop location into a RoutePage: which screen to show, how it is presented and
 * which arguments it gets. The router's constructor fills _routes with pairs of a pattern and a
 * builder function; a builder reads path parameters, query values and the extra object from a
 * RouteState and reduces them to a QVariantMap. No widget is created here: the screen is only a
 * name, which DesktopScreenRegistry later looks up to build the widget, so the names in both
 * places must match exactly. Input that is absent or unusable is left out, replaced by a fixed
 * default, or sent to a load-error screen.
 */
#include "core/router/desktop_router.h"

#include "core/time/instant.h"
#include "features/expense_search/domain/search_entry_type.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "models/parsed_expense_data.h"

#include <QDateTime>

namespace quillet {

namespace {

// Fills the fields that the builders share. The instant and ownsProviderScope fields keep their
// RoutePage defaults, so a builder that needs them sets them on the returned value afterwards.
RoutePage page(const RouteState& state, const QString& pattern, PageKind kind, const QString& screen,
               QVariantMap arguments = {}) {
    RoutePage result;
    result.location = state.location;
    result.pattern = pattern;
    result.kind = kind;
    result.screen = screen;
    result.arguments = std::move(arguments);
    return result;
}

// Demands a real bool in the variant. A missing key, the number 1 or the text "true" all give
// false, because the type is tested before the value is converted.
bool boolOf(const QVariantMap& extra, const QString& key) {
    const QVariant value = extra.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// Copies the keys that are present; a missing key stays missing (none).
void copyPresent(const QVariantMap& from, QVariantMap& to, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        // The keys are plain ASCII literals, so Latin-1 decoding reproduces them exactly.
        const QString name = QString::fromLatin1(key);
        // A variant that holds an empty string is not null, so it is copied; only absent keys and
        // null variants are dropped.
        if (from.contains(name) && !from.value(name).isNull()) to.insert(name, from.value(name));
    }
}

void copyBools(const QVariantMap& from, QVariantMap& to, std::initializer_list<const char*> keys) {
    // Unlike copyPresent, this writes each listed key, with false for a missing or non-bool value,
    // so the screen can read the flags without a presence check.
    for (const char* key : keys) to.insert(QString::fromLatin1(key), boolOf(from, QString::fromLatin1(key)));
}

std::optional<LedgerRef> ledgerOf(const QVariantMap& extra) {
    const QVariant value = extra.value(QStringLiteral("initialLedger"));
    // canConvert alone would also accept another type that has a registered conversion to
    // LedgerRef. The metatype comparison limits this to a variant that really stores a LedgerRef,
    // so a map or a string gives none.
    if (!value.canConvert<LedgerRef>() || value.metaType() != QMetaType::fromType<LedgerRef>()) return std::nullopt;
    return value.value<LedgerRef>();
}

std::optional<ParsedExpenseData> parsedDataOf(const QVariantMap& extra) {
    const QVariant value = extra.value(QStringLiteral("parsedData"));
    // A missing key yields an invalid variant, whose metatype differs from the wanted one, so
    // absence and a wrong type end in the same none.
    if (value.metaType() != QMetaType::fromType<ParsedExpenseData>()) return std::nullopt;
    return value.value<ParsedExpenseData>();
}

// A decimal integer, or none (no blanks, no fraction, no overflow).
std::optional<qint64> strictInteger(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // toLongLong skips surrounding whitespace by itself, so the comparison with the trimmed text
    // is what rejects it. "42" gives 42, while " 42" parses with ok set and is still refused.
    if (!ok || text.trimmed() != text) return std::nullopt;
    return value;
}

std::optional<qint64> tolerantInteger(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    bool ok = false;
    // Query values may carry blanks: " 7 " gives 7, while "7.5" and "abc" give none. The range is
    // not checked, so a month of 13 passes through as 13.
    const qint64 value = text->trimmed().toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<QDateTime> tolerantDateTime(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    // A full instant is tried first because it keeps its time of day. Only text that
    // Instant::parse turns down reaches the date-only attempt below.
    if (auto instant = Instant::parse(text->trimmed())) return instant->toDateTime();
    const QDate date = QDate::fromString(text->trimmed(), Qt::ISODate);
    // A bare date becomes the first moment of that day in local time, which need not be 00:00 on a
    // day when the clock changes.
    if (date.isValid()) return date.startOfDay();
    return std::nullopt;
}

void insertIfSet(QVariantMap& arguments, const QString& key, const std::optional<QString>& value) {
    // Tests whether the optional is set, not whether its text is empty, so an empty string is
    // still stored under the key.
    if (value) arguments.insert(key, *value);
}

// Leaves groupId out of the map when the query has none. The registry's groupIdOf turns that
// absence back into an empty optional, so a screen can tell no group from a group with an empty
// id.
QVariantMap groupIdArgument(const RouteState& state) {
    QVariantMap arguments;
    insertIfSet(arguments, QStringLiteral("groupId"), state.queryValue(QStringLiteral("groupId")));
    return arguments;
}

QVariantMap groupIdOrEmptyArgument(const RouteState& state) {
    // The key is always present here, with an empty string standing for no group. This serves
    // screens that take the id as a plain string.
    return {{QStringLiteral("groupId"), state.queryValue(QStringLiteral("groupId")).value_or(QString())}};
}

// Chooses among three presentations of the add form. Shared input opens the shared entry screen as
// a bottom page, personal input with parsed data or an image opens the desktop form as a bottom
// page, and a plain personal entry opens that form in the side panel. The shared test comes first,
// so a shared ledger with an image never reaches the personal branches.
RoutePage expenseAdd(const RouteState& state) {
    const QVariantMap extra = state.extraMap();
    const std::optional<LedgerRef> ledger = ledgerOf(extra);
    const std::optional<ParsedExpenseData> parsed = parsedDataOf(extra);
    const QString pattern = QStringLiteral("/expense/add");

    // Either source is enough: a personal initialLedger with parsed data marked as shared still
    // takes the shared branch.
    const bool shared = (ledger && ledger->isShared()) || (parsed && parsed->isSharedLedger());
    if (shared) {
        QVariantMap arguments;
        // The group id is taken from the ledger alone. When only the parsed data made this shared,
        // sharedGroupId stays out and the screen receives parsedData to work from.
        if (ledger && ledger->sharedGroupId) arguments.insert(QStringLiteral("sharedGroupId"), *ledger->sharedGroupId);
        // Stores the value that parsedDataOf has already checked by type, so on this branch an
        // object of another type under parsedData is not passed on.
        if (parsed) arguments.insert(QStringLiteral("parsedData"), QVariant::fromValue(*parsed));
        copyPresent(extra, arguments,
                    {"date", "imagePath", "sourceType", "linkedSources", "ocrText", "notificationAppName",
                     "aiRecognitionTraceId", "batchItemId", "capturedAt"});
        copyBools(extra, arguments, {"fromSharedImage", "fromNotification", "queueEditMode"});
        return page(state, pattern, PageKind::bottom, QStringLiteral("SharedExpenseEntryRouteScreen"), arguments);
    }

    // Looks at presence rather than type, so a parsedData value that parsedDataOf refused still
    // counts here and leads to the bottom page instead of the side panel.
    const bool hasParsed = extra.contains(QStringLiteral("parsedData")) && !extra.value(QStringLiteral("parsedData")).isNull();
    const bool hasImage = extra.contains(QStringLiteral("imagePath")) && !extra.value(QStringLiteral("imagePath")).isNull();
    if (!hasParsed && !hasImage) {
        QVariantMap arguments;
        // Only the date and the ledger travel to the plain form. Other extras, such as sourceType
        // or ocrText, are dropped, and the two flags below are fixed at false whatever the extra
        // says.
        copyPresent(extra, arguments, {"date", "initialLedger"});
        arguments.insert(QStringLiteral("fromSharedImage"), false);
        arguments.insert(QStringLiteral("queueEditMode"), false);
        RoutePage result = page(state, pattern, PageKind::sidePanel, QStringLiteral("DesktopExpenseEntryScreen"), arguments);
        // The flag is set on the page rather than passed as an argument, so it belongs to how the
        // page is shown and the screen's argument map never contains it.
        result.instant = boolOf(extra, QStringLiteral("fromTypeTab"));
        return result;
    }

    QVariantMap arguments;
    // parsedData and initialLedger are copied as raw variants, without the type checks used for
    // the shared branch.
    copyPresent(extra, arguments,
                {"parsedData", "imagePath", "date", "sourceType", "linkedSources", "ocrText", "notificationAppName",
                 "batchItemId", "capturedAt", "initialLedger"});
    copyBools(extra, arguments, {"fromSharedImage", "queueEditMode"});
    return page(state, pattern, PageKind::bottom, QStringLiteral("DesktopExpenseEntryScreen"), arguments);
}

RoutePage sharedExpenseById(const RouteState& state) {
    const QString pattern = QStringLiteral("/shared/expense/:id");
    const std::optional<qint64> id = strictInteger(state.pathParameter(QStringLiteral("id")));
    // "12a", "1.5" or a number beyond 64 bits ends here, so past this line the id is a real
    // integer.
    if (!id) return page(state, pattern, PageKind::plain, kSharedExpenseLoadErrorScreen);
    // Editing an existing expense is never an import, so the three source flags are constants and
    // a caller's extra cannot switch them on.
    QVariantMap arguments{{QStringLiteral("expenseId"), *id},
                          {QStringLiteral("fromSharedImage"), false},
                          {QStringLiteral("fromNotification"), false},
                          {QStringLiteral("queueEditMode"), false}};
    const QVariantMap extra = state.extraMap();
    // The group id is optional and is converted to text, so the argument is a string whatever type
    // the extra held. Without it the screen receives expenseId alone to find the expense.
    if (extra.contains(QStringLiteral("sharedGroupId")) && !extra.value(QStringLiteral("sharedGroupId")).isNull())
        arguments.insert(QStringLiteral("sharedGroupId"), extra.value(QStringLiteral("sharedGroupId")).toString());
    return page(state, pattern, PageKind::bottom, QStringLiteral("SharedExpenseEntryRouteScreen"), arguments);
}

// Translates the query string into typed search arguments. Bad numbers, dates and sort names are
// dropped without an error, so a partly wrong link still opens the search with whatever could be
// read.
RoutePage expenseSearch(const RouteState& state) {
    QVariantMap arguments;
    insertIfSet(arguments, QStringLiteral("categoryId"), state.queryValue(QStringLiteral("categoryId")));
    // Splitting an empty string would give a list with one empty entry, hence the emptiness test.
    // "3,5,8" becomes three strings, and "3,,8" keeps an empty one in the middle.
    if (auto ids = state.queryValue(QStringLiteral("categoryIds")); ids && !ids->isEmpty())
        arguments.insert(QStringLiteral("categoryIds"), ids->split(QLatin1Char(',')));
    insertIfSet(arguments, QStringLiteral("category"), state.queryValue(QStringLiteral("category")));
    // An unset optional differs from any string, so a missing autoFocus means true. Only the exact
    // text "false" turns it off.
    arguments.insert(QStringLiteral("autoFocus"), state.queryValue(QStringLiteral("autoFocus")) != QStringLiteral("false"));
    for (const char* key : {"year", "month", "day"}) {
        if (auto value = tolerantInteger(state.queryValue(QString::fromLatin1(key))))
            arguments.insert(QString::fromLatin1(key), *value);
    }
    for (const char* key : {"cycleStart", "cycleEnd"}) {
        if (auto value = tolerantDateTime(state.queryValue(QString::fromLatin1(key))))
            arguments.insert(QString::fromLatin1(key), *value);
    }
    const auto sort = state.queryValue(QStringLiteral("sort"));
    // Just these two names are passed on. Any other value leaves the key out, so the screen falls
    // back to its own ordering.
    if (sort == QStringLiteral("amount") || sort == QStringLiteral("store")) arguments.insert(QStringLiteral("sort"), *sort);
    // Three outcomes: no key when the parameter is absent, true for the exact text "true", and
    // false for anything else that is present.
    if (auto ascending = state.queryValue(QStringLiteral("ascending")))
        arguments.insert(QStringLiteral("ascending"), *ascending == QStringLiteral("true"));
    // Comparing an unset optional with a string gives false, so a link without a mode opens in
    // expense mode.
    arguments.insert(QStringLiteral("incomeMode"), state.queryValue(QStringLiteral("mode")) == QStringLiteral("income"));
    if (auto types = parseSearchEntryTypes(state.queryValue(QStringLiteral("types")))) {
        // The enum values are written as text, in the order the parser returned them, so the
        // argument is an ordinary string list.
        QStringList names;
        for (SearchEntryType type : *types)
            names << (type == SearchEntryType::expense ? QStringLiteral("expense") : QStringLiteral("income"));
        arguments.insert(QStringLiteral("types"), names);
    }
    const auto groupId = state.queryValue(QStringLiteral("groupId"));
    // A ledger is always supplied: a groupId in the query selects that shared ledger, and its
    // absence means the personal one.
    arguments.insert(QStringLiteral("ledger"),
                     QVariant::fromValue(groupId ? LedgerRef::shared(*groupId) : LedgerRef::personal()));
    return page(state, QStringLiteral("/expense/search"), PageKind::right, QStringLiteral("ExpenseSearchScreen"), arguments);
}

// Personal income opens in the side panel and shared income as a page of its own with a different
// screen. In the panel case fromTypeTab sets the instant flag beside the sidePanel kind; in the
// shared case it replaces the bottom kind with PageKind::instant.
RoutePage incomeAdd(const RouteState& state) {
    const QVariantMap extra = state.extraMap();
    const std::optional<QString> groupId = sharedGroupIdOf(extra);
    const bool fromTypeTab = boolOf(extra, QStringLiteral("fromTypeTab"));
    const QString pattern = QStringLiteral("/income/add");
    QVariantMap arguments;
    copyPresent(extra, arguments, {"date"});
    RoutePage result;
    if (!groupId) {
        result = page(state, pattern, PageKind::sidePanel, QStringLiteral("DesktopIncomeEntryScreen"), arguments);
        result.instant = fromTypeTab;
    } else {
        arguments.insert(QStringLiteral("sharedGroupId"), *groupId);
        result = page(state, pattern, fromTypeTab ? PageKind::instant : PageKind::bottom,
                      QStringLiteral("IncomeEntryScreen"), arguments);
    }
    // Applies to both branches, so it is set after them; page() does not set it.
    result.ownsProviderScope = true;
    return result;
}

RoutePage incomeEdit(const RouteState& state) {
    const std::optional<QString> groupId = sharedGroupIdOf(state.extraMap());
    const QString pattern = QStringLiteral("/income/edit/:id");
    // The id stays as the text from the path and is not parsed, unlike the expense routes, which
    // need an integer.
    QVariantMap arguments{{QStringLiteral("incomeId"), state.pathParameter(QStringLiteral("id"))}};
    RoutePage result;
    if (!groupId) {
        result = page(state, pattern, PageKind::sidePanel, QStringLiteral("DesktopIncomeEntryScreen"), arguments);
    } else {
        arguments.insert(QStringLiteral("sharedGroupId"), *groupId);
        result = page(state, pattern, PageKind::bottom, QStringLiteral("IncomeEntryScreen"), arguments);
    }
    result.ownsProviderScope = true;
    return result;
}

RoutePage announcementDetail(const RouteState& state) {
    // The slug is always passed, so the screen can identify the announcement when no post object
    // came along.
    QVariantMap arguments{{QStringLiteral("slug"), state.pathParameter(QStringLiteral("slug"))}};
    // The post travels as an object of its own type; a map or text is not a post.
    const bool hasPost = state.extra.isValid() && !state.extra.isNull() &&
                         QString::fromLatin1(state.extra.metaType().name()).endsWith(QLatin1String("AppContentPost"));
    if (hasPost) arguments.insert(QStringLiteral("post"), state.extra);
    // An explicit source_surface in the query wins, even when a post is attached. Otherwise the
    // value records how the page was reached: "route_extra" with a post object, "deep_link"
    // without one.
    QString surface = state.queryValue(QStringLiteral("source_surface"))
                          .value_or(hasPost ? QStringLiteral("route_extra") : QStringLiteral("deep_link"));
    arguments.insert(QStringLiteral("sourceSurface"), surface);
    return page(state, QStringLiteral("/announcements/:slug"), PageKind::right, QStringLiteral("AnnouncementDetailScreen"),
                arguments);
}

}  // namespace

// Serves both the view and the edit route. The argument text is the key under which the id is
// passed and also decides which pattern is reported: "editExpenseId" gives the edit pattern, any
// other text gives /expense/:id. It is a member because it consults the router's _expenseExists
// callback.
RoutePage DesktopRouter::expenseById(const RouteState& state, const QString& argument) const {
    const std::optional<qint64> id = strictInteger(state.pathParameter(QStringLiteral("id")));
    // The order matters: the id is dereferenced only once it is known to be set, and the callback
    // is asked only about positive ids. With no callback installed the existence test is skipped
    // and any positive id is accepted.
    if (!id || *id <= 0 || (_expenseExists && !_expenseExists(*id))) {
        RoutePage error;
        // The error page keeps the requested location and the route's own pattern, so only the
        // kind and the screen show that loading failed.
        error.location = state.location;
        error.pattern = argument == QLatin1String("editExpenseId") ? QStringLiteral("/expense/edit/:id")
                                                                     : QStringLiteral("/expense/:id");
        error.kind = PageKind::plain;
        error.screen = kExpenseLoadErrorScreen;
        return error;
    }
    RoutePage result;
    result.location = state.location;
    result.pattern = argument == QLatin1String("editExpenseId") ? QStringLiteral("/expense/edit/:id")
                                                                  : QStringLiteral("/expense/:id");
    result.kind = PageKind::sidePanel;
    result.screen = QStringLiteral("DesktopExpenseEntryScreen");
    // For /expense/42 the map is showExpenseId 42 with both flags false.
    result.arguments = {{argument, *id}, {QStringLiteral("fromSharedImage"), false}, {QStringLiteral("queueEditMode"), false}};
    return result;
}

// Builds the whole route table once. The two routes that call expenseById capture this, so their
// closures are tied to the address of this object and a copied or moved router would still call
// the first one.
DesktopRouter::DesktopRouter() {
    auto simple = [](const QString& pattern, PageKind kind, const QString& screen) {
        // The stored function outlives this constructor, so pattern, kind and screen are captured
        // by value; references would dangle.
        return Route{pattern, [pattern, kind, screen](const RouteState& state) { return page(state, pattern, kind, screen); }};
    };
    // emptyWhenMissing must suit how the screen's factory reads groupId: true for the detail and
    // activity screens, which take a plain string, and false for those that take an optional.
    auto withGroup = [](const QString& pattern, const QString& screen, bool emptyWhenMissing) {
        return Route{pattern, [pattern, screen, emptyWhenMissing](const RouteState& state) {
                         return page(state, pattern, PageKind::right, screen,
                                     emptyWhenMissing ? groupIdOrEmptyArgument(state) : groupIdArgument(state));
                     }};
    };
    const auto R = PageKind::right;
    // Fixed paths such as /expense/add, /expense/search and /expense/bulk are listed ahead of
    // /expense/:id, whose parameter could also fit them. Keep that order when adding routes, so
    // that a search from the top finds the specific path first.
    _routes = {
        simple(QStringLiteral("/"), PageKind::fade, QStringLiteral("DesktopScaffold")),
        simple(QStringLiteral("/announcements"), R, QStringLiteral("AnnouncementListScreen")),
        {QStringLiteral("/announcements/:slug"), announcementDetail},
        simple(QStringLiteral("/settings"), R, QStringLiteral("DesktopSettingsScreen")),
        {QStringLiteral("/expense/add"), expenseAdd},
        {QStringLiteral("/shared/expense/add"),
         [](const RouteState& state) {
             // Takes just the date and the ledger's group id from the extra. Parsed data, images
             // and source flags go through /expense/add instead.
             QVariantMap arguments;
             const QVariantMap extra = state.extraMap();
             copyPresent(extra, arguments, {"date"});
             if (auto ledger = ledgerOf(extra); ledger && ledger->sharedGroupId)
                 arguments.insert(QStringLiteral("sharedGroupId"), *ledger->sharedGroupId);
             return page(state, QStringLiteral("/shared/expense/add"), PageKind::bottom,
                         QStringLiteral("SharedExpenseEntryRouteScreen"), arguments);
         }},
        {QStringLiteral("/shared/expense/:id"), sharedExpenseById},
        {QStringLiteral("/expense/search"), expenseSearch},
        simple(QStringLiteral("/expense/bulk"), PageKind::bottom, QStringLiteral("DesktopBulkExpenseScreen")),
        {QStringLiteral("/expense/:id"),
         [this](const RouteState& state) { return expenseById(state, QStringLiteral("showExpenseId")); }},
        {QStringLiteral("/expense/edit/:id"),
         [this](const RouteState& state) { return expenseById(state, QStringLiteral("editExpenseId")); }},
        {QStringLiteral("/income/add"), incomeAdd},
        {QStringLiteral("/income/edit/:id"), incomeEdit},
        simple(QStringLiteral("/batch/queue"), R, QStringLiteral("DesktopBatchQueueScreen")),
        simple(QStringLiteral("/stats/weekly"), R, QStringLiteral("DesktopWeeklySummaryScreen")),
        simple(QStringLiteral("/stats/category-analysis"), R, QStringLiteral("DesktopCategoryAnalysisScreen")),
        {QStringLiteral("/stats/category/:id"),
         [](const RouteState& state) {
             return page(state, QStringLiteral("/stats/category/:id"), PageKind::right,
                         QStringLiteral("DesktopCategoryDetailScreen"),
                         {{QStringLiteral("categoryId"), state.pathParameter(QStringLiteral("id"))}});
         }},
        simple(QStringLiteral("/settings/payment-method"), R, QStringLiteral("PaymentMethodManagementScreen")),
        {QStringLiteral("/settings/category"),
         [](const RouteState& state) {
             QVariantMap arguments;
             // A missing tab, or any value but "income", selects the expense categories.
             arguments.insert(QStringLiteral("isIncome"), state.queryValue(QStringLiteral("tab")) == QStringLiteral("income"));
             return page(state, QStringLiteral("/settings/category"), PageKind::right,
                         QStringLiteral("CategoryManagementPage"), arguments);
         }},
        simple(QStringLiteral("/settings/budget/category"), R, QStringLiteral("CategoryBudgetSettingsPage")),
        simple(QStringLiteral("/settings/display"), R, QStringLiteral("DesktopDisplaySettingsScreen")),
        simple(QStringLiteral("/settings/currency"), R, QStringLiteral("DesktopCurrencySettingsScreen")),
        simple(QStringLiteral("/settings/notification"), R, QStringLiteral("DesktopNotificationSettingsScreen")),
        simple(QStringLiteral("/settings/usage"), R, QStringLiteral("DesktopUsageScreen")),
        simple(QStringLiteral("/settings/data"), R, QStringLiteral("DesktopDataManagementScreen")),
        simple(QStringLiteral("/settings/account"), R, QStringLiteral("DesktopAccountScreen")),
        simple(QStringLiteral("/settings/shared-ledger"), R, QStringLiteral("SharedLedgerManagementScreen")),
        withGroup(QStringLiteral("/shared/budget/report"), QStringLiteral("SharedBudgetReportScreen"), false),
        withGroup(QStringLiteral("/settings/shared-ledger/detail"), QStringLiteral("SharedLedgerDetailScreen"), true),
        withGroup(QStringLiteral("/settings/shared-ledger/activity"), QStringLiteral("SharedLedgerActivityScreen"), true),
        simple(QStringLiteral("/settings/shared-ledger/archive"), R, QStringLiteral("SharedLedgerArchiveScreen")),
        withGroup(QStringLiteral("/settings/shared-ledger/budget"), QStringLiteral("SharedBudgetSettingsScreen"), false),
        withGroup(QStringLiteral("/settings/shared-ledger/budget/basic"), QStringLiteral("SharedBasicBudgetSettingsScreen"),
                  false),
        withGroup(QStringLiteral("/settings/shared-ledger/budget/category"),
                  QStringLiteral("SharedCategoryBudgetSettingsScreen"), false),
        withGroup(QStringLiteral("/settings/shared-ledger/category"), QStringLiteral("SharedCategoryManagementScreen"),
                  false),
        withGroup(QStringLiteral("/settings/shared-ledger/budget/custom"),
                  QStringLiteral("SharedCustomBudgetSettingsScreen"), false),
        simple(QStringLiteral("/app-info"), R, QStringLiteral("DesktopAppInfoScreen")),
        simple(QStringLiteral("/help"), R, QStringLiteral("DesktopHelpScreen")),
        {QStringLiteral("/feedback"),
         [](const RouteState& state) {
             QVariantMap query;
             // The query parameters are gathered into one map under the single key "query", so
             // their names cannot collide with other page arguments.
             for (auto it = state.query.begin(); it != state.query.end(); ++it) query.insert(it.key(), it.value());
             return page(state, QStringLiteral("/feedback"), PageKind::right, QStringLiteral("DesktopFeedbackScreen"),
                         {{QStringLiteral("query"), query}});
         }},
        simple(QStringLiteral("/settings/debug"), R, QStringLiteral("DesktopDebugMenuScreen")),
    };
}

// The router is created on the heap and shared by pointer, so its address stays fixed, as the
// closures that capture this require.
const Provider<DesktopRouter> desktopGoRouterProvider{[](Ref&) { return std::make_shared<DesktopRouter>(); },
                                                      QStringLiteral("desktopGoRouterProvider")};
}  // namespace quillet
