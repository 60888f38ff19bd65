/*
 * Checks the expenses tab's controller without a view: its period bounds, filters, sorting,
 * delayed typing, selection, deletion, incomes and its reaction to a change of ledger scope. A
 * test sets up rows in the fake source, calls the controller, lets the event loop settle and reads
 * the results. Time is a fake clock, so typing delays and slow reads end only when a test advances
 * it. The fake source also counts its reads, which is how the tests tell a search that did not run
 * from one that found the same rows.
 */
#include "fake_ledger_search_source.h"
#include "in_memory_income_repository.h"

#include "core/shell/shell_providers.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/expense_search/presentation/expense_tab_controller.h"
#include "features/income/data/income_repository_provider.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "platform/clock/fake_clock.h"
#include "support/qt_printers.h"
#include "support/recorded_analytics.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using namespace search;

// Leaves the memo and payment method at their defaults; the tests that filter on them set them
// afterwards.
Expense expenseOn(qint64 id, const QDateTime& when, double amount, const QString& store,
                  const QString& category = "food") {
    Expense e;
    e.id = id;
    e.date = when.toMSecsSinceEpoch();
    e.amount = amount;
    e.store = store;
    e.categoryId = category;
    return e;
}

// Defaults to noon, well away from the edges of a day, so a row falls on the day it names.
QDateTime at(int y, int m, int d, int h = 12, int min = 0, int s = 0) { return QDateTime(QDate(y, m, d), QTime(h, min, s)); }

// Keeps the order of the results, so one comparison checks both which rows came back and how they
// are sorted.
QList<QString> storesOf(const QList<ExpenseBrief>& expenses) {
    QList<QString> stores;
    for (const ExpenseBrief& e : expenses) stores.append(e.store);
    return stores;
}

TEST(ExpenseTabPeriodRange, EachPeriodHasItsBounds) {
    // The custom days default to none, so just the rows that need them spell them out.
    struct Case {
        const char* name;
        PeriodFilter period;
        QDateTime now;
        QDateTime start;
        QDateTime end;
        std::optional<QDate> customStart = std::nullopt;
        std::optional<QDate> customEnd = std::nullopt;
    };
    // Both bounds are inclusive and the end is the last second of its day. Three months back from
    // 14 December 2026 starts on 1 September and still ends with December, so four calendar months
    // are covered. 31 March 2024 is the awkward day for last month: February has no 31st, and the
    // range must still be 1 to 29 February.
    const Case cases[] = {
        {"all", PeriodFilter::all, at(2026, 12, 14), at(2000, 1, 1, 0), at(2099, 12, 31, 23, 59, 59)},
        {"this month runs to its last day", PeriodFilter::thisMonth, at(2026, 2, 3), at(2026, 2, 1, 0),
         at(2026, 2, 28, 23, 59, 59)},
        {"last month across the new year", PeriodFilter::lastMonth, at(2027, 1, 10), at(2026, 12, 1, 0),
         at(2026, 12, 31, 23, 59, 59)},
        {"last month of a leap March", PeriodFilter::lastMonth, at(2024, 3, 31), at(2024, 2, 1, 0),
         at(2024, 2, 29, 23, 59, 59)},
        {"last three months and this one", PeriodFilter::last3Months, at(2026, 12, 14), at(2026, 9, 1, 0),
         at(2026, 12, 31, 23, 59, 59)},
        {"last three months across the year", PeriodFilter::last3Months, at(2027, 2, 1), at(2026, 11, 1, 0),
         at(2027, 2, 28, 23, 59, 59)},
        {"custom through the late evening", PeriodFilter::custom, at(2026, 12, 14), at(2026, 3, 3, 0),
         at(2026, 3, 5, 23, 59, 59), QDate(2026, 3, 3), QDate(2026, 3, 5)},
        {"custom without days reads as this month", PeriodFilter::custom, at(2026, 12, 14), at(2026, 12, 1, 0),
         at(2026, 12, 31, 23, 59, 59)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PeriodRange range = expenseTabPeriodRange(c.period, c.now, c.customStart, c.customEnd);
        EXPECT_EQ(range.start, c.start);
        EXPECT_EQ(range.end, c.end);
    }
}

// Wires a controller to the fake source, an in-memory income repository and a delete callback that
// a test can make fail. Rows put in the source before open() are found by the first search; rows
// added later show up after the next one.
class ExpenseTabControllerTest : public ::testing::Test {
protected:
    ExpenseTabControllerTest() {
        source->categories = {Category{.id = "food", .name = "Food"}, Category{.id = "cafe", .name = "Cafe"}};
    }

    std::unique_ptr<ExpenseTabController> open() {
        // Notes the id before deciding, so failed attempts are recorded too. Success also takes
        // the row out of the source, as a real deletion would, so the next search no longer finds
        // it.
        auto controller = std::make_unique<ExpenseTabController>(container, [this](qint64 id) -> Result<void> {
            deleted.append(id);
            if (failingIds.contains(id)) return Failure(QStringLiteral("locked"));
            source->expenses.removeIf([id](const Expense& e) { return e.id == id; });
            return Success<void>{};
        });
        controller->start();
        settle();
        return controller;
    }
    // Runs posted work but does not move the fake clock; a typing delay or a delayed read needs
    // clock.advance() first.
    static void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    // Mid-December, so the tab's opening period, this month, covers 1 to 31 December 2026.
    FakeClock clock{at(2026, 12, 14, 10)};
    std::shared_ptr<FakeLedgerSearchSource> source = std::make_shared<FakeLedgerSearchSource>();
    std::shared_ptr<InMemoryIncomeRepository> incomes = std::make_shared<InMemoryIncomeRepository>();
    // Searches read incomes from the source while deletions go to the repository, so a test that
    // adds or removes an income has to keep the two in step.
    ProviderContainer container{{ledgerSearchSourceProvider.overrideWith(
                                     [this](Ref&, const LedgerRef&) -> QCoro::Task<std::shared_ptr<LedgerSearchSource>> {
                                         std::shared_ptr<LedgerSearchSource> given = source;
                                         co_return given;
                                     }),
                                 incomeRepositoryProvider.overrideWithValue(incomes)}};
    QList<qint64> deleted;
    QSet<qint64> failingIds;
};

TEST_F(ExpenseTabControllerTest, StartsOnThisMonthByDateDescending) {
    // Late lies after the clock's today but inside its month, and must be found; 30 November falls
    // just outside.
    source->expenses = {expenseOn(1, at(2026, 12, 1), 100, "Older"), expenseOn(2, at(2026, 12, 31, 22), 100, "Late"),
                        expenseOn(3, at(2026, 11, 30), 100, "Last month")};
    const auto tab = open();
    EXPECT_EQ(tab->categories().size(), 2);
    // Opening costs exactly one read.
    EXPECT_EQ(source->expenseReads.size(), 1u);
    EXPECT_EQ(storesOf(tab->expenseResults()), (QList<QString>{"Late", "Older"}));
    EXPECT_FALSE(tab->isLoading());
}

TEST_F(ExpenseTabControllerTest, FiltersNarrowTheRows) {
    Expense withMemo = expenseOn(1, at(2026, 12, 2), 300, "Bakery", "food");
    withMemo.memo = QStringLiteral("Café au lait");
    Expense card = expenseOn(2, at(2026, 12, 3), 200, "CAFE Latte", "cafe");
    card.paymentMethodId = QStringLiteral("card");
    // Market has an empty payment method, while Bakery and Kiosk have none set; the filter for no
    // payment method must find all three.
    Expense blank = expenseOn(3, at(2026, 12, 4), 100, "Market", "food");
    blank.paymentMethodId = QString();
    source->expenses = {withMemo, card, blank, expenseOn(4, at(2026, 12, 5), 50, "Kiosk", "cafe")};
    const auto tab = open();

    // Case is ignored but accents are not: cafe finds CAFE Latte and misses the accented memo.
    // Kiosk is missed too, though its category is called Cafe, so the category name is not
    // searched.
    tab->setQueryText("cafe");
    clock.advance(300);
    settle();
    EXPECT_EQ(storesOf(tab->expenseResults()), (QList<QString>{"CAFE Latte"}));
    tab->setQueryText("CAFÉ");  // lower-cased beyond ASCII, found in the memo
    clock.advance(300);
    settle();
    EXPECT_EQ(storesOf(tab->expenseResults()), (QList<QString>{"Bakery"}));

    tab->setQueryText("");
    // Searches at once, without the 300 ms wait that follows typing.
    tab->searchNow();
    tab->choosePaymentMethod(ExpenseTabController::kNoPaymentMethod);
    settle();
    EXPECT_EQ(storesOf(tab->expenseResults()), (QList<QString>{"Kiosk", "Market", "Bakery"}));
    tab->choosePaymentMethod(QStringLiteral("card"));
    settle();
    EXPECT_EQ(storesOf(tab->expenseResults()), (QList<QString>{"CAFE Latte"}));

    // No value lifts the payment filter altogether, unlike kNoPaymentMethod, which asks for rows
    // without a method.
    tab->choosePaymentMethod(std::nullopt);
    tab->toggleCategory("cafe");
    settle();
    EXPECT_EQ(storesOf(tab->expenseResults()), (QList<QString>{"Kiosk", "CAFE Latte"}));
    // Created after the earlier searches have settled, so it records only those that follow.
    RecordedAnalytics analytics;
    // Takes cafe out and puts an unknown id in. The selection is not empty, so it still filters,
    // and no row matches; the last event has to report 0 results with a category filter on.
    tab->toggleCategory("cafe");
    tab->toggleCategory("nothing");
    settle();
    EXPECT_TRUE(tab->expenseResults().isEmpty());
    const auto events = analytics.named("search_executed");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["result_count"], 0);
    EXPECT_EQ(events.back()["has_category_filter"], true);
    EXPECT_EQ(events.back()["period_filter"], "thisMonth");

    tab->resetFilters();
    settle();
    EXPECT_TRUE(tab->selectedCategoryIds().isEmpty());
    EXPECT_EQ(tab->expenseResults().size(), 4);
}

TEST_F(ExpenseTabControllerTest, ChoosingASortKeyTwiceFlipsAndTheNextKeyKeepsTheDirection) {
    source->expenses = {expenseOn(1, at(2026, 12, 2), 300, "B"), expenseOn(2, at(2026, 12, 3), 100, "C"),
                        expenseOn(3, at(2026, 12, 4), 200, "A")};
    const auto tab = open();
    // The tab starts descending and a new key keeps that direction: 300, 200, 100 gives B, A, C.
    // The same key again flips to ascending, and the store key then inherits ascending.
    tab->chooseSort(SortOption::amount);
    settle();
    EXPECT_FALSE(tab->isAscending());
    EXPECT_EQ(storesOf(tab->expenseResults()), (QList<QString>{"B", "A", "C"}));
    tab->chooseSort(SortOption::amount);
    settle();
    EXPECT_TRUE(tab->isAscending());
    EXPECT_EQ(storesOf(tab->expenseResults()), (QList<QString>{"C", "A", "B"}));
    tab->chooseSort(SortOption::store);
    settle();
    EXPECT_TRUE(tab->isAscending());
    EXPECT_EQ(storesOf(tab->expenseResults()), (QList<QString>{"A", "B", "C"}));
}

TEST_F(ExpenseTabControllerTest, TypingSearchesOnce300MsAfterTheLastKey) {
    const auto tab = open();
    const size_t before = source->expenseReads.size();
    // The second key at 200 ms restarts the wait. At 499 ms from the first key and 299 from the
    // second nothing has been read; one more millisecond completes the 300.
    tab->setQueryText("c");
    clock.advance(200);
    tab->setQueryText("ca");
    clock.advance(299);
    settle();
    EXPECT_EQ(source->expenseReads.size(), before);
    clock.advance(1);
    settle();
    EXPECT_EQ(source->expenseReads.size(), before + 1);
}

TEST_F(ExpenseTabControllerTest, AnOvertakenSearchNeverWins) {
    const auto tab = open();
    source->expenses = {expenseOn(1, at(2026, 12, 2), 100, "Coffee"), expenseOn(2, at(2026, 12, 2), 100, "Tea")};
    // Set after open(), so the opening read does not use up a delay. The coffee read takes 1000 ms
    // and the tea read 10, so the older search ends last.
    source->expenseReadDelays = {1000, 10};
    tab->setQueryText("coffee");
    tab->searchNow();
    tab->setQueryText("tea");
    tab->searchNow();
    clock.advance(20);
    settle();
    EXPECT_EQ(storesOf(tab->expenseResults()), (QList<QString>{"Tea"}));
    // By now the coffee read has ended too; its rows must be dropped and must not leave the tab
    // loading.
    clock.advance(2000);
    settle();
    EXPECT_EQ(storesOf(tab->expenseResults()), (QList<QString>{"Tea"}));
    EXPECT_FALSE(tab->isLoading());
}

TEST_F(ExpenseTabControllerTest, DeletingTheSelectionReportsBothCountsAndEmptiesIt) {
    source->expenses = {expenseOn(1, at(2026, 12, 2), 100, "A"), expenseOn(2, at(2026, 12, 3), 100, "B"),
                        expenseOn(3, at(2026, 12, 4), 100, "C")};
    const auto tab = open();
    tab->toggleSelectionMode();
    // Selects every row when none is selected and clears the selection when all are, so three
    // calls end with all three selected.
    tab->toggleAll();
    EXPECT_EQ(tab->selectedIds().size(), 3);
    tab->toggleAll();
    EXPECT_TRUE(tab->selectedIds().isEmpty());
    tab->toggleAll();
    // Narrowing the search keeps the hidden rows selected.
    tab->setQueryText("A");
    tab->searchNow();
    settle();
    EXPECT_EQ(tab->expenseResults().size(), 1);
    EXPECT_EQ(tab->selectedIds().size(), 3);

    // Expense 2 is to fail: the batch must go on past it and count it apart.
    failingIds = {2};
    const int versionBefore = container.read(expenseDataVersionProvider);
    const auto outcome = tab->deleteSelectedExpenses();
    settle();
    EXPECT_EQ(outcome.deleted, 2);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(deleted, (QList<qint64>{3, 2, 1}));  // in the order of selection (newest first)
    EXPECT_TRUE(tab->selectedIds().isEmpty());
    EXPECT_FALSE(tab->isSelectionMode());
    // The version rises once for the whole batch, not once for each of the two deleted rows, so
    // listeners reload once.
    EXPECT_EQ(container.read(expenseDataVersionProvider), versionBefore + 1);
    // The query still hides B, so it has to be cleared before the row that could not be deleted
    // shows up again. B is back in the list but no longer selected.
    tab->setQueryText("");
    tab->searchNow();
    settle();
    EXPECT_EQ(storesOf(tab->expenseResults()), (QList<QString>{"B"}));
}

TEST_F(ExpenseTabControllerTest, AChangeOfTheDataVersionSearchesAgain) {
    const auto tab = open();
    source->expenses = {expenseOn(1, at(2026, 12, 2), 100, "Saved elsewhere")};
    // Raises the data version, the signal on which the tab repeats its search without a change of
    // filter.
    notifyExpenseDataChanged(container);
    settle();
    EXPECT_EQ(storesOf(tab->expenseResults()), (QList<QString>{"Saved elsewhere"}));
}

TEST_F(ExpenseTabControllerTest, IncomesAreSearchedOnlyWhileTheUserHasAny) {
    const auto tab = open();
    EXPECT_FALSE(tab->hasAnyIncome());
    EXPECT_TRUE(source->incomeSearches.empty());
    // Asking for incomes is refused while there are none, so the flag stays off.
    tab->setShowIncome(true);
    settle();
    EXPECT_FALSE(tab->showIncome());  // no incomes: the segment stays hidden

    const Income salary = incomeOn("salary", at(2026, 12, 10), 2500000, "Salary");
    incomes->incomes = {salary};
    source->incomes = {salary};
    // The tab looks for incomes again when the data version changes; filling the two stores alone
    // would leave its flag stale.
    notifyExpenseDataChanged(container);
    settle();
    EXPECT_TRUE(tab->hasAnyIncome());
    tab->setShowIncome(true);
    settle();
    EXPECT_TRUE(tab->showIncome());
    EXPECT_EQ(tab->incomeResults().size(), 1);
    EXPECT_FALSE(source->incomeSearches.empty());

    // Deleting the last income turns the flag off and falls back to expenses.
    source->incomes.clear();
    EXPECT_TRUE(tab->deleteIncome("salary"));
    settle();
    EXPECT_EQ(incomes->removed, QStringList{"salary"});
    EXPECT_FALSE(tab->hasAnyIncome());
    EXPECT_FALSE(tab->showIncome());
    // A failing id makes the repository refuse, and the controller passes that on as false.
    incomes->failingIds = {"other"};
    EXPECT_FALSE(tab->deleteIncome("other"));
}

TEST_F(ExpenseTabControllerTest, ASharedLedgerLeavesSelectionAndStopsSearchingUntilPersonalAgain) {
    source->expenses = {expenseOn(1, at(2026, 12, 2), 100, "A"), expenseOn(2, at(2026, 12, 3), 100, "B")};
    const auto tab = open();
    tab->toggleSelectionMode();
    tab->toggleAll();
    // Baselines for the counts below, which check how many loads the scope changes cost.
    const size_t reads = source->expenseReads.size();
    const int categoryLoads = source->categoryLoads;

    container.setState(ledgerScopeProvider, LedgerScope::shared);
    settle();
    EXPECT_FALSE(tab->isSelectionMode());
    EXPECT_TRUE(tab->selectedIds().isEmpty());
    // A new period and a data change would each start a search in the personal ledger; here
    // neither may read the source.
    tab->choosePeriod(PeriodFilter::all);
    notifyExpenseDataChanged(container);
    settle();
    EXPECT_EQ(source->expenseReads.size(), reads);
    EXPECT_EQ(storesOf(tab->expenseResults()), (QList<QString>{"B", "A"}));  // the last results stay

    container.setState(ledgerScopeProvider, LedgerScope::personal);
    settle();
    // Coming back reloads the categories and searches once, however many changes were skipped. The
    // period chosen meanwhile was kept: the read starts in 2000, the lower bound of all.
    EXPECT_EQ(source->categoryLoads, categoryLoads + 1);
    EXPECT_EQ(source->expenseReads.size(), reads + 1);
    EXPECT_EQ(source->expenseReads.back().start, at(2000, 1, 1, 0));
}

TEST_F(ExpenseTabControllerTest, ASearchThatEndsAfterTheScopeTurnedSharedIsDropped) {
    const auto tab = open();
    source->expenses = {expenseOn(1, at(2026, 12, 2), 100, "Late")};
    // Keeps the read open for 500 ms, so the scope can change while the search is still running.
    source->expenseReadDelays = {500};
    tab->searchNow();
    settle();
    EXPECT_TRUE(tab->isLoading());
    container.setState(ledgerScopeProvider, LedgerScope::shared);
    clock.advance(600);
    settle();
    // The tab opened on an empty source, so a row here could only come from the late search.
    EXPECT_TRUE(tab->expenseResults().isEmpty());
}

}  // namespace
}  // namespace quillet::test
