/*
 * Opens the search page from location strings and checks the controller's state, its results and
 * the reads it asked of a fake ledger source. The source is shared by the test and by the
 * controllers it opens, so its recorded reads add up until they are cleared, and expenses or
 * incomes must be set before the search that should find them. Time moves only through the fake
 * clock: a debounce or a slow read needs clock.advance(), then settle() to let the waiting work
 * run.
 */
#include "fake_ledger_search_source.h"

#include "core/router/desktop_router.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/expense_search/presentation/expense_search_controller.h"
#include "platform/clock/fake_clock.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/recorded_analytics.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using namespace search;

// The default category is one the fixture's source knows, so such an expense passes a full
// category selection.
Expense controllerExpenseOn(qint64 id, const QDateTime& when, double amount, const QString& store, const QString& category = "food") {
    Expense e;
    e.id = id;
    e.date = when.toMSecsSinceEpoch();
    e.amount = amount;
    e.store = store;
    e.categoryId = category;
    return e;
}

Income incomeOn(const QString& id, const QDateTime& when, double amount, const QString& category = "salary") {
    Income i;
    i.id = id;
    i.date = when.toMSecsSinceEpoch();
    i.amount = amount;
    i.categoryId = category;
    return i;
}

class ExpenseSearchControllerTest : public ::testing::Test {
protected:
    // Two categories of each kind. Tests rely on this count: fewer than two selected expense
    // categories means an active filter.
    ExpenseSearchControllerTest() {
        source->categories = {Category{.id = "food", .name = "Food"}, Category{.id = "cafe", .name = "Cafe"}};
        source->incomeCategories = {IncomeCategory{.id = "salary", .name = "Salary"}, IncomeCategory{.id = "bonus", .name = "Bonus"}};
    }

    // The page as a location opens it.
    std::unique_ptr<ExpenseSearchController> open(const QString& location) {
        // The location goes through the real router, so the tests cover how a link's arguments are
        // split and decoded as well as how the controller reads them.
        const RoutePage page = DesktopRouter().resolve(location);
        auto controller = std::make_unique<ExpenseSearchController>(
            container, ExpenseSearchParameters::fromArguments(page.arguments));
        controller->start();
        settle();
        return controller;
    }
    // Handling one event can post the next, as when one awaited step resumes another, so a single
    // pass may stop halfway through a search. It does not move the fake clock.
    static void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    // A leap year, which the February cases below count on.
    FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(10, 0))};
    std::shared_ptr<FakeLedgerSearchSource> source = std::make_shared<FakeLedgerSearchSource>();
    // The lambda reads source through this when the provider is asked. As source is declared
    // first, it is destroyed after the container.
    ProviderContainer container{{ledgerSearchSourceProvider.overrideWith(
        [this](Ref&, const LedgerRef&) -> QCoro::Task<std::shared_ptr<LedgerSearchSource>> {
            // Copied into a pointer of the base type, which is what the task returns; it is still
            // the same fake that the test fills and inspects.
            std::shared_ptr<LedgerSearchSource> given = source;
            co_return given;
        })}};
};

TEST_F(ExpenseSearchControllerTest, DeepLinksPresetTheSearch) {
    struct Case {
        const char* location;
        PeriodFilter period;
        QDateTime start;  // searched from
        QDateTime end;    // searched to
        std::set<SearchEntryType> types;
        SortOption sort = SortOption::date;
        bool ascending = false;
    };
    using T = SearchEntryType;
    const QDateTime endOfToday(QDate(2024, 3, 15), QTime(23, 59, 59));
    // Without any date the range is 2000 to 2099. February 2024 ends on the 29th, so day=30 rolls
    // over to 1 March. A cycle needs both ends: with cycleEnd absent or malformed, cycleStart is
    // ignored and year, month and day decide. A complete cycle keeps its own end down to the
    // milliseconds, 23:59:59.999, while the other ranges end at 23:59:59.
    const Case cases[] = {
        {"/expense/search", PeriodFilter::all, QDateTime(QDate(2000, 1, 1), QTime()), QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)), {T::expense}},
        {"/expense/search?year=2024&month=2", PeriodFilter::custom, QDateTime(QDate(2024, 2, 1), QTime()),
         QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)), {T::expense}},
        {"/expense/search?year=2024&month=12", PeriodFilter::custom, QDateTime(QDate(2024, 12, 1), QTime()),
         QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)), {T::expense}},
        {"/expense/search?year=2024&month=2&day=30", PeriodFilter::custom, QDateTime(QDate(2024, 3, 1), QTime()),
         QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)), {T::expense}},
        {"/expense/search?cycleStart=2024-03-01T00:00:00.000&year=2024&month=3&day=5", PeriodFilter::custom,
         QDateTime(QDate(2024, 3, 5), QTime()), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)), {T::expense}},
        // A malformed value counts as absent and takes no other filter with it.
        {"/expense/search?year=abc&month=2&sort=amount", PeriodFilter::all, QDateTime(QDate(2000, 1, 1), QTime()),
         QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)), {T::expense}, SortOption::amount},
        {"/expense/search?cycleStart=2024-03-01T00%3A00%3A00.000&cycleEnd=bogus&year=2024&month=2&ascending=true",
         PeriodFilter::custom, QDateTime(QDate(2024, 2, 1), QTime()), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)),
         {T::expense}, SortOption::date, true},
        {"/expense/search?cycleStart=2024-03-01T00%3A00%3A00.000&cycleEnd=2024-03-15T23%3A59%3A59.999",
         PeriodFilter::custom, QDateTime(QDate(2024, 3, 1), QTime()), QDateTime(QDate(2024, 3, 15), QTime(23, 59, 59, 999)),
         {T::expense}},
        {"/expense/search?types=income,%20expense", PeriodFilter::all, QDateTime(QDate(2000, 1, 1), QTime()),
         QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)), {T::expense, T::income}},
        {"/expense/search?types=Income&mode=income", PeriodFilter::all, QDateTime(QDate(2000, 1, 1), QTime()),
         QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)), {T::income}},
        {"/expense/search?types=expense&mode=income&ascending=TRUE", PeriodFilter::all, QDateTime(QDate(2000, 1, 1), QTime()),
         QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)), {T::expense}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        // Cleared for each case, so the counts below belong to this one controller.
        source->expenseReads.clear();
        source->incomeSearches.clear();
        const auto controller = open(QString::fromUtf8(c.location));
        EXPECT_EQ(controller->period(), c.period);
        // A usable types value wins over mode: types=expense with mode=income searches expenses.
        // The same link writes ascending=TRUE and stays descending, while the lower-case true of
        // an earlier case is accepted.
        EXPECT_EQ(controller->entryTypes(), c.types);
        EXPECT_EQ(controller->sortOption(), c.sort);
        EXPECT_EQ(controller->isAscending(), c.ascending);
        const PeriodRange range = controller->periodRange();
        EXPECT_EQ(range.start, c.start);
        EXPECT_EQ(range.end, c.end);
        // Only the chosen types are read. Opening the page runs exactly one search, so a second
        // read here would mean that a preset started another.
        if (c.types.count(T::expense)) {
            ASSERT_EQ(source->expenseReads.size(), 1u);
            EXPECT_EQ(source->expenseReads[0].end, c.end);
        } else {
            EXPECT_TRUE(source->expenseReads.empty());
            EXPECT_EQ(source->incomeSearches.size(), 1u);
        }
    }
    // The parser keeps the order in which the types were written and drops the space after the
    // comma; the controller's set above has no such order.
    EXPECT_EQ(*parseSearchEntryTypes(QStringLiteral("income, expense")),
              (std::vector<SearchEntryType>{SearchEntryType::income, SearchEntryType::expense}));
}

TEST_F(ExpenseSearchControllerTest, CategoryPreselection) {
    // The third expense has a category the source does not list, so it shows up only when no
    // category filter applies.
    source->expenses = {controllerExpenseOn(1, clock.now(), 100, "A", "food"), controllerExpenseOn(2, clock.now(), 100, "B", "cafe"),
                        controllerExpenseOn(3, clock.now(), 100, "C", "gone")};
    struct Case {
        const char* location;
        QStringList selected;
        bool explicitFilter;
        int results;
    };
    // An unknown id is dropped, so "x,cafe" selects cafe alone and finds 1. "food,cafe" selects
    // everything there is, yet as an explicit filter it leaves out the expense in "gone" and finds
    // 2. A category name that matches nothing falls back to all categories without a filter and
    // finds 3.
    const Case cases[] = {
        {"/expense/search?categoryIds=x,cafe", {"cafe"}, false, 1},
        {"/expense/search?categoryIds=food,cafe", {"food", "cafe"}, true, 2},
        {"/expense/search?category=Cafe", {"cafe"}, false, 1},
        {"/expense/search?category=Nothing", {"food", "cafe"}, false, 3},
        {"/expense/search?categoryId=food", {"food"}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        const auto controller = open(QString::fromUtf8(c.location));
        EXPECT_EQ(controller->selectedCategoryIds(), c.selected);
        EXPECT_EQ(controller->explicitCategoryFilter(), c.explicitFilter);
        EXPECT_EQ(controller->results().size(), c.results);
        // A full selection counts as a filter only when the link asked for it; otherwise it means
        // no filter.
        EXPECT_EQ(controller->hasActiveCategoryFilter(), c.explicitFilter || c.selected.size() < 2);
    }
    // Touching one category by hand ends the preselection's hold.
    const auto controller = open("/expense/search?categoryIds=food,cafe");
    // Off and on again ends with the same two categories selected, but now by hand, so the expense
    // in "gone" returns and the count goes from 2 to 3.
    controller->setExpenseCategorySelected("cafe", false);
    controller->setExpenseCategorySelected("cafe", true);
    settle();
    EXPECT_FALSE(controller->explicitCategoryFilter());
    EXPECT_EQ(controller->results().size(), 3);
}

TEST_F(ExpenseSearchControllerTest, ThreeKeystrokesWithinTheDebounceRunOneSearch) {
    const auto controller = open("/expense/search");
    // Opening the page has already searched, so the test counts from here.
    const int before = int(source->expenseReads.size());
    controller->setQueryText("c");
    clock.advance(100);
    controller->setQueryText("co");
    clock.advance(100);
    controller->setQueryText("cof");
    // 499 ms after the first key but 299 after the last. A timer not restarted by each key would
    // have fired by now.
    clock.advance(299);
    settle();
    EXPECT_EQ(int(source->expenseReads.size()), before);
    // Completes 300 ms since the last key, and the three keys together cost one read.
    clock.advance(1);
    settle();
    EXPECT_EQ(int(source->expenseReads.size()), before + 1);
}

TEST_F(ExpenseSearchControllerTest, ASlowOlderSearchNeverOverwritesANewerOne) {
    const auto controller = open("/expense/search");
    source->expenses = {controllerExpenseOn(1, clock.now(), 100, "Coffee"), controllerExpenseOn(2, clock.now(), 100, "Tea")};
    // Handed out in the order of the reads: 1000 ms for the first search below, 10 ms for the
    // second.
    source->expenseReadDelays = {1000, 10};
    controller->setQueryText("coffee");
    // Searches at once, without waiting for the debounce.
    controller->searchNow();  // the older, slow run
    controller->setQueryText("tea");
    controller->searchNow();  // the newer, fast run
    // Long enough for the newer read, not for the older one.
    clock.advance(20);
    settle();
    ASSERT_EQ(controller->results().size(), 1);
    EXPECT_EQ(controller->results()[0].store, "Tea");
    // The older read is still under way, but loading follows the newest search only.
    EXPECT_FALSE(controller->isLoading());
    // Now the older read finishes too, and its "Coffee" must be thrown away.
    clock.advance(2000);
    settle();
    ASSERT_EQ(controller->results().size(), 1);
    EXPECT_EQ(controller->results()[0].store, "Tea");
}

TEST_F(ExpenseSearchControllerTest, IncomesFollowTheirOwnFilters) {
    source->expenses = {controllerExpenseOn(1, clock.now(), 100, "Shop")};
    source->incomes = {incomeOn("i1", clock.now(), 50), incomeOn("i2", clock.now(), 70, "bonus")};
    const auto both = open("/expense/search?types=all");
    EXPECT_EQ(both->incomeResults().size(), 2);

    both->choosePaymentMethod(QStringLiteral("card-1"));
    settle();
    // Incomes have no payment method here, so next to expenses they disappear once one is chosen.
    EXPECT_TRUE(both->incomeResults().isEmpty());

    const auto incomesOnly = open("/expense/search?types=income");
    incomesOnly->choosePaymentMethod(QStringLiteral("card-1"));
    settle();
    // When only incomes are searched the payment method is ignored; otherwise the page would
    // always be empty.
    EXPECT_EQ(incomesOnly->incomeResults().size(), 2);

    const auto asked = source->incomeSearches.size();
    both->choosePaymentMethod(std::nullopt);
    both->setIncomeCategorySelected("salary", false);
    both->setIncomeCategorySelected("bonus", false);
    settle();
    // Three changes but two requests: one when the payment method is cleared, one with bonus
    // alone, and none once no income category is left, as the answer can only be empty.
    EXPECT_EQ(source->incomeSearches.size(), asked + 2);  // the run after the last deselection did not ask
    EXPECT_EQ(source->incomeSearches.back().categoryIds, QStringList{"bonus"});
    EXPECT_TRUE(both->incomeResults().isEmpty());
    // Deselecting income categories leaves the expenses alone.
    EXPECT_EQ(both->results().size(), 1);

    // The query reaches the income search trimmed, in its own case.
    both->setIncomeCategorySelected("salary", true);
    // Salary was selected again first, because without any income category the source is not asked
    // and the query could not be seen.
    both->setQueryText("  Coffee ");
    clock.advance(300);
    settle();
    EXPECT_EQ(source->incomeSearches.back().query, QStringLiteral("Coffee"));
}

TEST_F(ExpenseSearchControllerTest, ResetReturnsToTheOpeningEntryTypesAndDefaults) {
    const auto controller = open("/expense/search?types=income&sort=amount");
    // Due to the sort order alone: after the reset below the entry type is still income and
    // showsReset() is false.
    EXPECT_TRUE(controller->showsReset());
    controller->setEntryTypes({SearchEntryType::expense, SearchEntryType::income});
    controller->choosePeriod(PeriodFilter::lastMonth);
    // Goes back to the entry types the link opened with, but to the default sort, not to the
    // link's sort=amount.
    controller->reset();
    settle();
    EXPECT_EQ(controller->entryTypes(), std::set<SearchEntryType>{SearchEntryType::income});
    EXPECT_EQ(controller->period(), PeriodFilter::all);
    EXPECT_EQ(controller->sortOption(), SortOption::date);
    EXPECT_FALSE(controller->showsReset());

    // The last type stays: an empty set means expenses.
    controller->setEntryTypes({});
    EXPECT_EQ(controller->entryTypes(), std::set<SearchEntryType>{SearchEntryType::expense});
}

TEST_F(ExpenseSearchControllerTest, SortSheetChoicesKeepOrReverseTheDirection) {
    const auto controller = open("/expense/search");
    // Another option keeps the direction and the current option reverses it: date to amount stays
    // descending, amount again turns ascending, and store stays ascending.
    controller->chooseSort(SortOption::amount);
    EXPECT_EQ(controller->sortOption(), SortOption::amount);
    EXPECT_FALSE(controller->isAscending());
    controller->chooseSort(SortOption::amount);
    EXPECT_TRUE(controller->isAscending());
    controller->chooseSort(SortOption::store);
    EXPECT_TRUE(controller->isAscending());
}

TEST_F(ExpenseSearchControllerTest, SearchExecutedReportsWhatTheRunSearched) {
    // Has to exist before the page opens, since the search run by opening is the one reported.
    RecordedAnalytics analytics;
    source->expenses = {controllerExpenseOn(1, clock.now(), 100, "Shop")};
    source->incomes = {incomeOn("i1", clock.now(), 50)};
    const auto controller = open("/expense/search?types=income,expense&year=2024&month=3");
    const auto events = analytics.named("search_executed");
    ASSERT_EQ(events.size(), 1u);
    const Json& properties = events[0];
    // One expense and one income counted together.
    EXPECT_EQ(properties["result_count"], 2);
    EXPECT_EQ(properties["has_date_filter"], true);
    // All categories are selected without a link asking for them, which is no filter.
    EXPECT_EQ(properties["has_category_filter"], false);
    EXPECT_EQ(properties["has_keyword_filter"], false);
    EXPECT_EQ(properties["has_amount_filter"], false);
    EXPECT_EQ(properties["period_filter"], "custom");
    // The link says income,expense; the report uses a fixed order, so the same choice always reads
    // the same.
    EXPECT_EQ(properties["entry_types"], "expense,income");
}

TEST_F(ExpenseSearchControllerTest, AFailedCategoryLoadSearchesWithoutACategoryFilter) {
    source->categoriesFailure = QStringLiteral("Failed to load categories: disk");
    // Neither the link's "food" nor a category of the fixture, so this expense is found only if
    // the filter is dropped.
    source->expenses = {controllerExpenseOn(1, clock.now(), 100, "Shop", "whatever")};
    const auto controller = open("/expense/search?categoryId=food");
    EXPECT_FALSE(controller->sharedLoadFailed());  // the personal ledger shows no failure view
    EXPECT_EQ(controller->results().size(), 1);
    EXPECT_FALSE(controller->hasActiveCategoryFilter());
}

}  // namespace
}  // namespace quillet::test
