/*
 * Checks how a location string and an optional payload turn into a page: the screen name, the
 * arguments for it, the kind of page and two flags. Most of the coverage is one table of rows,
 * each resolved by the router and compared field by field, with the arguments going through a
 * comparison written for this test. The remaining tests cover what the table cannot show: the
 * order of the routes, the lookup that decides whether an expense exists, and the transition
 * times.
 */
#include "core/router/desktop_router.h"

#include "features/shared_ledger/domain/ledger_ref.h"
#include "models/parsed_expense_data.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Wraps a shared ledger as a variant, the form that both payloads and screen arguments use.
// sameArguments recognises the wrapped type and compares the ledgers themselves.
QVariant ledger(const QString& group) { return QVariant::fromValue(LedgerRef::shared(group)); }

// Builds parsed data in which only the ledger kind varies. With "shared" it sends "/expense/add"
// to the shared entry even though no ledger or group id is given. The fixed store name is what
// sameArguments later compares.
QVariant parsed(const QString& kind) {
    ParsedExpenseData data;
    data.store = QStringLiteral("Sunrise Bakery");
    data.ledgerKind = kind;
    return QVariant::fromValue(data);
}

// One row of the table: location and extra go into the router, and the other fields are what must
// come out. The two flags come last with a default of false, so a row names them only when it
// expects true. A row that needs ownsScope must therefore spell out instant as well.
struct Case {
    const char* location;
    // The payload handed over with the navigation; an empty variant stands for a location opened
    // without one.
    QVariant extra;
    const char* screen;
    PageKind kind;
    QVariantMap arguments;  // every argument the screen gets
    // Expected when a side panel is opened from the type tab. It is separate from
    // PageKind::instant: the shared income row with fromTypeTab gets that kind and leaves this
    // flag false.
    bool instant = false;
    // True in every row under "/income" and false in the others.
    bool ownsScope = false;
};


// Lists the locations with their expected pages. The payload picks the page as well as filling its
// arguments, and what it is used for differs by key. fromTypeTab affects only how the page opens
// and never shows up among the arguments, and the image row's fromNotification is not passed on
// either. Group ids are treated differently by route: "/income/add" trims " g1 " to "g1" and takes
// a blank one as personal, while "/shared/expense/12" passes " g3 " on with its spaces. A change
// to either rule has to change these rows too.
std::vector<Case> cases() {
    // Used both in payloads and in expected arguments, so the rows also show that the date passes
    // through unchanged.
    const QDateTime day(QDate(2025, 3, 10), QTime(9, 0));
    const auto P = PageKind::right;
    // For the search route, values that cannot be used are left out instead of being reported.
    // With "year=2025&month=x" the year arrives as a number and there is no month argument; an
    // empty "categoryIds=" or "types=" adds no argument; "sort=date" leaves no sort argument while
    // "sort=amount" does. "ascending=yes" gives false, and a missing autoFocus gives true.
    // "types=all" expands to expense and income, and "income,%20bogus" keeps only income. Without
    // a groupId the ledger is the personal one.
    return {
        {"/", {}, "DesktopScaffold", PageKind::fade, {}},
        {"/announcements", {}, "AnnouncementListScreen", P, {}},
        {"/announcements/spring-sale", {}, "AnnouncementDetailScreen", P,
         {{"slug", "spring-sale"}, {"sourceSurface", "deep_link"}}},
        {"/announcements/spring-sale?source_surface=board", {}, "AnnouncementDetailScreen", P,
         {{"slug", "spring-sale"}, {"sourceSurface", "board"}}},
        {"/settings", {}, "DesktopSettingsScreen", P, {}},
        // "/expense/add": the side panel for a new personal expense ...
        {"/expense/add", {}, "DesktopExpenseEntryScreen", PageKind::sidePanel,
         {{"fromSharedImage", false}, {"queueEditMode", false}}},
        {"/expense/add", QVariantMap{{"fromTypeTab", true}, {"date", day}}, "DesktopExpenseEntryScreen",
         PageKind::sidePanel, {{"date", day}, {"fromSharedImage", false}, {"queueEditMode", false}}, true},
        // ... the full page from the bottom for an image ...
        {"/expense/add", QVariantMap{{"imagePath", "/tmp/r.jpg"}, {"fromNotification", true}}, "DesktopExpenseEntryScreen",
         PageKind::bottom, {{"imagePath", "/tmp/r.jpg"}, {"fromSharedImage", false}, {"queueEditMode", false}}},
        // ... and the shared entry for a shared ledger, even without parsed data.
        {"/expense/add", QVariantMap{{"initialLedger", ledger("g1")}}, "SharedExpenseEntryRouteScreen", PageKind::bottom,
         {{"sharedGroupId", "g1"}, {"fromSharedImage", false}, {"fromNotification", false}, {"queueEditMode", false}}},
        {"/expense/add", QVariantMap{{"parsedData", parsed("shared")}}, "SharedExpenseEntryRouteScreen", PageKind::bottom,
         {{"parsedData", parsed("shared")}, {"fromSharedImage", false}, {"fromNotification", false}, {"queueEditMode", false}}},
        {"/expense/add", QVariantMap{{"initialLedger", QVariant::fromValue(LedgerRef::personal())}}, "DesktopExpenseEntryScreen",
         PageKind::sidePanel,
         {{"initialLedger", QVariant::fromValue(LedgerRef::personal())}, {"fromSharedImage", false}, {"queueEditMode", false}}},
        {"/shared/expense/add", QVariantMap{{"date", day}, {"initialLedger", ledger("g2")}}, "SharedExpenseEntryRouteScreen",
         PageKind::bottom, {{"date", day}, {"sharedGroupId", "g2"}}},
        {"/shared/expense/12", QVariantMap{{"sharedGroupId", " g3 "}}, "SharedExpenseEntryRouteScreen", PageKind::bottom,
         {{"expenseId", 12}, {"sharedGroupId", " g3 "}, {"fromSharedImage", false}, {"fromNotification", false},
          {"queueEditMode", false}}},
        {"/shared/expense/x1", {}, "SharedExpenseLoadErrorPage", PageKind::plain, {}},
        {"/expense/search?types=all&groupId=g1&autoFocus=false&sort=date", {}, "ExpenseSearchScreen", P,
         {{"autoFocus", false}, {"incomeMode", false}, {"types", QStringList{"expense", "income"}}, {"ledger", ledger("g1")}}},
        {"/expense/search?categoryIds=a,b&year=2025&month=x&sort=amount&ascending=yes&mode=income&types=income,%20bogus",
         {}, "ExpenseSearchScreen", P,
         {{"categoryIds", QStringList{"a", "b"}}, {"autoFocus", true}, {"year", 2025}, {"sort", "amount"}, {"ascending", false},
          {"incomeMode", true}, {"types", QStringList{"income"}}, {"ledger", QVariant::fromValue(LedgerRef::personal())}}},
        {"/expense/search?categoryIds=&cycleStart=2025-03-01T00:00:00&types=", {}, "ExpenseSearchScreen", P,
         {{"autoFocus", true}, {"cycleStart", QDateTime(QDate(2025, 3, 1), QTime(0, 0))}, {"incomeMode", false},
          {"ledger", QVariant::fromValue(LedgerRef::personal())}}},
        {"/expense/bulk", {}, "DesktopBulkExpenseScreen", PageKind::bottom, {}},
        {"/expense/42", {}, "DesktopExpenseEntryScreen", PageKind::sidePanel,
         {{"showExpenseId", 42}, {"fromSharedImage", false}, {"queueEditMode", false}}},
        {"/expense/edit/42", {}, "DesktopExpenseEntryScreen", PageKind::sidePanel,
         {{"editExpenseId", 42}, {"fromSharedImage", false}, {"queueEditMode", false}}},
        // A non-numeric id shows the error page instead of failing.
        {"/expense/abc", {}, "ExpenseLoadErrorPage", PageKind::plain, {}},
        {"/expense/edit/12x", {}, "ExpenseLoadErrorPage", PageKind::plain, {}},
        {"/expense/99999999999999999999", {}, "ExpenseLoadErrorPage", PageKind::plain, {}},
        {"/income/add", QVariantMap{{"sharedGroupId", "   "}, {"date", day}}, "DesktopIncomeEntryScreen", PageKind::sidePanel,
         {{"date", day}}, false, true},
        {"/income/add", QVariantMap{{"sharedGroupId", " g1 "}, {"fromTypeTab", true}}, "IncomeEntryScreen", PageKind::instant,
         {{"sharedGroupId", "g1"}}, false, true},
        {"/income/add", QVariantMap{{"sharedGroupId", "g1"}}, "IncomeEntryScreen", PageKind::bottom, {{"sharedGroupId", "g1"}},
         false, true},
        {"/income/edit/in-7", {}, "DesktopIncomeEntryScreen", PageKind::sidePanel, {{"incomeId", "in-7"}}, false, true},
        // Each segment is decoded after the split: an imported id may hold "/", "?" or "#".
        {"/income/edit/a%2Fb%3Fc%23d%25", {}, "DesktopIncomeEntryScreen", PageKind::sidePanel, {{"incomeId", "a/b?c#d%"}}, false, true},
        {"/income/edit/%EC%9B%94%EA%B8%89", {}, "DesktopIncomeEntryScreen", PageKind::sidePanel, {{"incomeId", "월급"}}, false, true},
        {"/income/edit/in-7", QVariantMap{{"sharedGroupId", "g1"}}, "IncomeEntryScreen", PageKind::bottom,
         {{"incomeId", "in-7"}, {"sharedGroupId", "g1"}}, false, true},
        {"/batch/queue", {}, "DesktopBatchQueueScreen", P, {}},
        {"/stats/weekly", {}, "DesktopWeeklySummaryScreen", P, {}},
        {"/stats/category-analysis", {}, "DesktopCategoryAnalysisScreen", P, {}},
        {"/stats/category/abc", {}, "DesktopCategoryDetailScreen", P, {{"categoryId", "abc"}}},
        // Each segment is decoded on its own: an encoded "/" stays inside the id.
        {"/stats/category/a%2Fb%20c", {}, "DesktopCategoryDetailScreen", P, {{"categoryId", "a/b c"}}},
        {"/stats/category/%EC%8B%9D%EB%B9%84", {}, "DesktopCategoryDetailScreen", P, {{"categoryId", "식비"}}},
        {"/stats/category/a/b", {}, "RouteNotFoundPage", PageKind::plain, {{"location", "/stats/category/a/b"}}},
        {"/settings/payment-method", {}, "PaymentMethodManagementScreen", P, {}},
        {"/settings/category", {}, "CategoryManagementPage", P, {{"isIncome", false}}},
        {"/settings/category?tab=income", {}, "CategoryManagementPage", P, {{"isIncome", true}}},
        {"/settings/budget/category", {}, "CategoryBudgetSettingsPage", P, {}},
        {"/settings/display", {}, "DesktopDisplaySettingsScreen", P, {}},
        {"/settings/currency", {}, "DesktopCurrencySettingsScreen", P, {}},
        {"/settings/notification", {}, "DesktopNotificationSettingsScreen", P, {}},
        {"/settings/usage", {}, "DesktopUsageScreen", P, {}},
        {"/settings/data", {}, "DesktopDataManagementScreen", P, {}},
        {"/settings/account", {}, "DesktopAccountScreen", P, {}},
        {"/settings/shared-ledger", {}, "SharedLedgerManagementScreen", P, {}},
        {"/shared/budget/report?groupId=g1", {}, "SharedBudgetReportScreen", P, {{"groupId", "g1"}}},
        {"/shared/budget/report", {}, "SharedBudgetReportScreen", P, {}},
        {"/settings/shared-ledger/detail", {}, "SharedLedgerDetailScreen", P, {{"groupId", ""}}},
        {"/settings/shared-ledger/activity?groupId=g9", {}, "SharedLedgerActivityScreen", P, {{"groupId", "g9"}}},
        {"/settings/shared-ledger/archive", {}, "SharedLedgerArchiveScreen", P, {}},
        {"/settings/shared-ledger/budget?groupId=g1", {}, "SharedBudgetSettingsScreen", P, {{"groupId", "g1"}}},
        {"/settings/shared-ledger/budget/basic?groupId=g1", {}, "SharedBasicBudgetSettingsScreen", P, {{"groupId", "g1"}}},
        {"/settings/shared-ledger/budget/category", {}, "SharedCategoryBudgetSettingsScreen", P, {}},
        {"/settings/shared-ledger/category?groupId=g1", {}, "SharedCategoryManagementScreen", P, {{"groupId", "g1"}}},
        {"/settings/shared-ledger/budget/custom?groupId=g1", {}, "SharedCustomBudgetSettingsScreen", P, {{"groupId", "g1"}}},
        {"/app-info", {}, "DesktopAppInfoScreen", P, {}},
        {"/help", {}, "DesktopHelpScreen", P, {}},
        {"/feedback?source=more_tab&ref_slug=a-b", {}, "DesktopFeedbackScreen", P,
         {{"query", QVariantMap{{"source", "more_tab"}, {"ref_slug", "a-b"}}}}},
        {"/settings/debug", {}, "DesktopDebugMenuScreen", P, {}},
        // Anything else is the not-found page, never a failure.
        {"/nowhere/at/all?x=1", {}, "RouteNotFoundPage", PageKind::plain, {{"location", "/nowhere/at/all?x=1"}}},
        {"/expense", {}, "RouteNotFoundPage", PageKind::plain, {{"location", "/expense"}}},
    };
}

// Turns an argument map into one line for the failure message. The type name is printed beside the
// value because a number 42 and a string "42" would otherwise look the same, and because a type
// without a string conversion leaves nothing after the colon.
QString describe(const QVariantMap& map) {
    QStringList parts;
    for (auto it = map.begin(); it != map.end(); ++it)
        parts << it.key() + QLatin1Char('=') + QString::fromLatin1(it.value().metaType().name()) + QLatin1Char(':') +
                     it.value().toString();
    return parts.join(QStringLiteral(", "));
}

// Compares two argument maps key by key, with special handling for the project's own types and for
// nested maps. Other values use the variant's comparison, which treats numbers of different
// integer types as equal, so a plain 42 in the table matches a 64-bit id.
bool sameArguments(const QVariantMap& a, const QVariantMap& b) {
    // Maps keep their keys sorted, so comparing the key lists catches both a missing and an extra
    // argument, whatever order the row was written in.
    if (a.keys() != b.keys()) return false;
    for (const QString& key : a.keys()) {
        // Reading a const map by key returns a copy; binding it to a const reference keeps that
        // copy alive for the rest of this pass.
        const QVariant& x = a[key];
        const QVariant& y = b[key];
        // Entered when either side is a ledger, so a ledger against some other type is reported as
        // a difference.
        if (x.metaType() == QMetaType::fromType<LedgerRef>() || y.metaType() == QMetaType::fromType<LedgerRef>()) {
            if (x.metaType() != y.metaType() || x.value<LedgerRef>() != y.value<LedgerRef>()) return false;
        } else if (x.metaType() == QMetaType::fromType<ParsedExpenseData>()) {
            // The store name alone decides whether two parsed values match.
            if (y.metaType() != x.metaType() || x.value<ParsedExpenseData>().store != y.value<ParsedExpenseData>().store)
                return false;
        } else if (x.typeId() == QMetaType::QVariantMap) {
            // Needed for the feedback screen, whose whole query is passed as a map inside the
            // arguments. Its values follow the same rules as the top level.
            if (!sameArguments(x.toMap(), y.toMap())) return false;
        } else if (x != y) {
            return false;
        }
    }
    return true;
}

TEST(DesktopRouterTest, EveryLocationResolvesToItsScreenArgumentsAndPageKind) {
    DesktopRouter router;
    // The table is a temporary that the loop keeps alive until it ends, so the reference to each
    // row stays valid.
    for (const Case& c : cases()) {
        // Adds the location to any failure below, which would otherwise not tell which row it came
        // from.
        SCOPED_TRACE(c.location);
        const RoutePage page = router.resolve(QString::fromUtf8(c.location), c.extra);
        EXPECT_EQ(page.screen, QString::fromLatin1(c.screen));
        // Compares the names of the kinds, so a mismatch prints as readable text.
        EXPECT_EQ(pageKindName(page.kind), pageKindName(c.kind));
        EXPECT_EQ(page.instant, c.instant);
        EXPECT_EQ(page.ownsProviderScope, c.ownsScope);
        // A plain true or false would hide which argument is wrong, so both maps are written out
        // on failure.
        EXPECT_TRUE(sameArguments(page.arguments, c.arguments))
            << "got " << describe(page.arguments).toStdString() << "\nwant " << describe(c.arguments).toStdString();
    }
}

TEST(DesktopRouterTest, RoutesAreRegisteredInTheirOrderAndFixedSegmentsWin) {
    DesktopRouter router;
    // Must be an ASSERT: the lines below index into the list and would read past its end if it
    // were too short.
    ASSERT_EQ(router.routes().size(), 40u);
    EXPECT_EQ(router.routes().front().pattern, QStringLiteral("/"));
    EXPECT_EQ(router.routes()[4].pattern, QStringLiteral("/expense/add"));
    EXPECT_EQ(router.routes()[9].pattern, QStringLiteral("/expense/:id"));
    EXPECT_EQ(router.routes().back().pattern, QStringLiteral("/settings/debug"));
    // "/expense/search" also fits "/expense/:id" with "search" as the id, which would end on the
    // error page. The fixed route has to win.
    EXPECT_EQ(router.resolve(QStringLiteral("/expense/search")).screen, QStringLiteral("ExpenseSearchScreen"));
}

TEST(DesktopRouterTest, AnExpenseThatDoesNotExistShowsTheErrorPage) {
    DesktopRouter router;
    // Stands in for the lookup of stored expenses. A router without it accepts any well-formed id,
    // which is why "/expense/42" opens in the table.
    router.setExpenseExists([](qint64 id) { return id == 7; });
    EXPECT_EQ(router.resolve(QStringLiteral("/expense/7")).screen, QStringLiteral("DesktopExpenseEntryScreen"));
    // The id is a valid number, so only the lookup can turn it away.
    EXPECT_EQ(router.resolve(QStringLiteral("/expense/8")).screen, kExpenseLoadErrorScreen);
    // Editing goes through the same lookup as showing.
    EXPECT_EQ(router.resolve(QStringLiteral("/expense/edit/8")).screen, kExpenseLoadErrorScreen);
}

// The side panel opens in 260 ms and closes in 200 ms, so the two directions are checked apart.
TEST(DesktopRouterTest, PageKindsHaveTheirTransitions) {
    EXPECT_EQ(transitionOf(PageKind::right).inMs, 300);
    EXPECT_EQ(transitionOf(PageKind::sidePanel).inMs, 260);
    // The second argument asks for an instant opening and brings the time in down to 0.
    EXPECT_EQ(transitionOf(PageKind::sidePanel, true).inMs, 0);
    EXPECT_EQ(transitionOf(PageKind::sidePanel).outMs, 200);
    EXPECT_FALSE(transitionOf(PageKind::sidePanel).opaque);
    EXPECT_EQ(transitionOf(PageKind::instant).inMs, 0);
}

}  // namespace
}  // namespace quillet
