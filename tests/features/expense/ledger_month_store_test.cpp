/*
 * Tests loading, deleting and routing for a personal ledger month against a test database,
 * together with the providers and the search source that use the same repositories. The fixture
 * inserts rows straight into the tables and calls the store directly, with awaitTask turning a
 * coroutine into a plain result. The provider tests build their own containers, which add a data
 * version and caching that the bare store does not have. A null database or an income store that
 * cannot read produces the failures, to show which callers pass an error on and which return an
 * empty list.
 */
#include "expense_store_test_env.h"

#include "base/error.h"
#include "core/shell/shell_providers.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/expense/data/personal_ledger_month_store.h"
#include "features/expense_search/data/personal_ledger_search_source.h"
#include "features/income/data/income_repository_impl.h"
#include "features/income/data/income_repository_provider.h"
#include "features/dashboard/domain/selected_month_provider.h"
#include "features/main/presentation/desktop_tab_refresh.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// An income store that cannot read: the month still loads, without incomes.
struct UnreadableIncomes : IncomeRepository {
    // Only save is overridden, so reads go to what IncomeRepository itself provides, and the month
    // test below relies on that being a failure.
    Result<QString> save(const Income&) override { return Failure(QStringLiteral("no")); }
};

class LedgerMonthStoreTest : public ExpenseStoreTest {
protected:
    // Columns in extra win over the defaults: a test that passes a store name gets that name and
    // not Shop.
    qint64 expenseAt(const QDateTime& when, Row extra = {}) {
        return insertRow(QStringLiteral("Shop"), when.toMSecsSinceEpoch(), std::move(extra));
    }
    void incomeAt(const QString& id, const QDateTime& when, double amount, Row extra = {}) {
        Row row{{QStringLiteral("id"), id}, {QStringLiteral("amount"), amount}, {QStringLiteral("date"), when.toMSecsSinceEpoch()}};
        for (int i = 0; i < extra.size(); ++i) row.set(extra.columns()[i], extra.values()[i]);
        database->insert(QStringLiteral("incomes"), row);
    }
    static std::vector<QString> stores(const LedgerMonthData& data) {
        std::vector<QString> names;
        for (const auto& item : data.items) names.push_back(item->store());
        return names;
    }

    RecordingPushTarget push;
    std::shared_ptr<ExpenseRepositoryImpl> expenses = std::make_shared<ExpenseRepositoryImpl>(
        std::make_shared<ExpenseDataSource>(ExpenseDataSource::Dependencies{.pushTarget = [this] { return &push; }}));
    std::shared_ptr<IncomeRepository> incomes = std::make_shared<IncomeRepositoryImpl>();
    // Built from the two repositories above, so it has to be declared after them.
    PersonalLedgerMonthStore store{expenses, incomes};
};

// February 2024 has 29 days. The expense at 23:59:59.500 on the 29th still belongs to it, which an
// upper bound at 23:59:59.000 would lose. The one at midnight on 1 March is out, and so is the one
// a millisecond before 1 February.
TEST_F(LedgerMonthStoreTest, AMonthRunsFromItsFirstMomentToItsLastSecondFractionsIncluded) {
    expenseAt(QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59, 999)), {{"store", "January"}});
    expenseAt(QDateTime(QDate(2024, 2, 1), QTime(0, 0)), {{"store", "First"}});
    expenseAt(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 500)), {{"store", "Last"}});
    expenseAt(QDateTime(QDate(2024, 3, 1), QTime(0, 0)), {{"store", "March"}});
    expenseAt(QDateTime(QDate(2024, 12, 31), QTime(23, 0)), {{"store", "December"}});

    const Result<LedgerMonthData> february = awaitTask(store.loadMonth(QDateTime(QDate(2024, 2, 17), QTime(8, 0))));
    ASSERT_TRUE(february.isSuccess()) << february.message().toStdString();
    EXPECT_EQ(stores(february.value()), (std::vector<QString>{"Last", "First"}));
    // The store itself leaves the version at 0; the provider puts in a real number, as a later
    // test shows.
    EXPECT_EQ(february.value().dataVersion, 0);
    // The upper bound for December has to move into the next year. QTime() is invalid, and
    // QDateTime then takes midnight.
    EXPECT_EQ(stores(awaitTask(store.loadMonth(QDateTime(QDate(2024, 12, 1), QTime()))).value()),
              std::vector<QString>{"December"});
}

TEST_F(LedgerMonthStoreTest, EqualTimesAreOrderedByCloudIdWithTheMissingOneLast) {
    const QDateTime noon(QDate(2024, 5, 3), QTime(12, 0));
    expenseAt(noon, {{"store", "NoCloud"}});
    expenseAt(noon, {{"store", "A"}, {"cloud_id", "aaa"}});
    expenseAt(noon, {{"store", "B"}, {"cloud_id", "bbb"}});
    EXPECT_EQ(stores(awaitTask(store.loadMonth(noon)).value()), (std::vector<QString>{"B", "A", "NoCloud"}));
}

TEST_F(LedgerMonthStoreTest, IncomesComeNewestFirstAndAFailedIncomeReadLeavesTheExpenses) {
    const QDateTime day(QDate(2024, 6, 3), QTime(9, 0));
    expenseAt(day);
    incomeAt("early", day, 100.5);
    incomeAt("late", day.addDays(2), 200);
    incomeAt("gone", day, 1, {{"deleted_at", "2024-06-04T00:00:00"}});
    incomeAt("july", day.addMonths(1), 1);
    const LedgerMonthData june = awaitTask(store.loadMonth(day)).value();
    // Four incomes go in and two come out: gone is marked as deleted, and july lies a month later.
    ASSERT_EQ(june.incomes.size(), 2);
    // The income called late is dated two days after early and so comes first. The amounts are
    // whole numbers, 100.5 becoming 101.
    EXPECT_EQ(june.incomes[0]->amount(), 200);
    EXPECT_EQ(june.incomes[1]->amount(), 101);

    // The month is still a success, with an empty income list, so a caller cannot tell this from a
    // month without incomes.
    PersonalLedgerMonthStore withoutIncomes{expenses, std::make_shared<UnreadableIncomes>()};
    const Result<LedgerMonthData> month = awaitTask(withoutIncomes.loadMonth(day));
    ASSERT_TRUE(month.isSuccess());
    EXPECT_EQ(month.value().items.size(), 1);
    EXPECT_TRUE(month.value().incomes.isEmpty());
}

TEST_F(LedgerMonthStoreTest, DeletesOneRowOrTheWholeInstalmentSeries) {
    const QDateTime day(QDate(2024, 6, 3), QTime(9, 0));
    expenseAt(day, {{"store", "Single"}});
    // The instalments run from June to October, one a month, so June holds Single and the first of
    // the series.
    for (int i = 1; i <= 5; ++i)
        expenseAt(day.addMonths(i - 1), {{"store", "Series"}, {"is_installment", 1}, {"installment_group_id", "inst_1"},
                                          {"installment_months", 5}, {"installment_current", i}});
    const LedgerMonthData june = awaitTask(store.loadMonth(day)).value();
    ASSERT_EQ(june.items.size(), 2);
    // Both rows have the same time and no cloud id, so they are told apart by store name and not
    // by position.
    LedgerExpenseItemPtr series = june.items[0]->store() == "Series" ? june.items[0] : june.items[1];
    LedgerExpenseItemPtr single = june.items[0]->store() == "Single" ? june.items[0] : june.items[1];

    EXPECT_EQ(awaitTask(store.deleteInstallmentSeries(series)).value(), 5);
    // An expense that belongs to no series is deleted by itself and counted as 1, so a caller may
    // use this for either kind of row.
    EXPECT_EQ(awaitTask(store.deleteInstallmentSeries(single)).value(), 1);
    EXPECT_TRUE(awaitTask(store.loadMonth(day)).value().items.isEmpty());
    EXPECT_EQ(push.deletePushes(), 6);

    // Without an id there is no row to delete, and both calls must say so instead of reporting
    // that nothing was deleted.
    auto unsaved = std::make_shared<PersonalLedgerExpenseItem>(Expense{}, "", "");
    EXPECT_EQ(awaitTask(store.deleteExpense(unsaved)).message(), "Expense id is required");
    EXPECT_EQ(awaitTask(store.deleteInstallmentSeries(unsaved)).message(), "Expense id is required");
}

TEST_F(LedgerMonthStoreTest, RoutesOfThePersonalLedger) {
    PersonalLedgerExpenseItem saved(Expense{.id = 42}, "", "");
    EXPECT_EQ(store.editRoute(saved), "/expense/42");
    EXPECT_EQ(store.editRoute(PersonalLedgerExpenseItem(Expense{}, "", "")), "/expense/0");
    EXPECT_EQ(saved.scopedKey(), "personal:42");
    EXPECT_EQ(store.addRoute(QDateTime::currentDateTime()).path, "/expense/add");
    EXPECT_FALSE(store.addRoute(QDateTime::currentDateTime()).extra.isValid());
}

TEST_F(LedgerMonthStoreTest, MonthDataIsSharedByAllMomentsOfAMonthAndRestampedOnEveryBump) {
    ProviderContainer container({expenseRepositoryProvider.overrideWithValue(expenses),
                                 incomeRepositoryProvider.overrideWithValue(incomes)});
    expenseAt(QDateTime(QDate(2024, 3, 2), QTime(10, 0)));
    const LedgerMonthKey mid(LedgerRef::personal(), QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    const LedgerMonthKey first(LedgerRef::personal(), QDateTime(QDate(2024, 3, 1), QTime()));
    EXPECT_EQ(mid, first);
    // The addresses are compared, not the values: equal keys must lead to one provider object, or
    // each moment of a month would get its own copy of the data.
    EXPECT_EQ(&ledgerMonthDataProvider(mid), &ledgerMonthDataProvider(first));

    QObject watcher;
    int updates = 0;
    container.listen(ledgerMonthDataProvider(mid), &watcher, [&](const AsyncValue<LedgerMonthData>&) { ++updates; });
    const LedgerMonthData before = awaitTask(container.future(ledgerMonthDataProvider(mid)));
    EXPECT_GT(before.dataVersion, 0);
    // No row changes here; the notice alone must lead to a new stamp. The version goes up while
    // the list still has its one expense.
    notifyExpenseDataChanged(container);
    const LedgerMonthData after = awaitTask(container.future(ledgerMonthDataProvider(mid)));
    EXPECT_GT(after.dataVersion, before.dataVersion);
    EXPECT_EQ(after.items.size(), 1);
}

TEST_F(LedgerMonthStoreTest, AFailedMonthIsAnErrorWithTheStoreMessage) {
    ProviderContainer container({ledgerMonthStoreProvider.overrideWith([](Ref&, const LedgerRef& ledger) {
        return std::make_shared<PersonalLedgerMonthStore>(
            std::make_shared<ExpenseRepositoryImpl>(std::make_shared<ExpenseDataSource>(
                ExpenseDataSource::Dependencies{.database = [] { return std::shared_ptr<Database>(); }})),
            std::make_shared<UnreadableIncomes>());
    })});
    const LedgerMonthKey key(LedgerRef::personal(), QDateTime::currentDateTime());
    // The provider throws where the store returns a failed result, and the message has to survive
    // that step.
    try {
        awaitTask(container.future(ledgerMonthDataProvider(key)));
        FAIL() << "a failed read must be an error";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), "Failed to fetch expenses by date range");
    }
}

TEST_F(LedgerMonthStoreTest, DayAndMonthListsSortNewestFirstAndSwallowFailures) {
    ProviderContainer container({expenseRepositoryProvider.overrideWithValue(expenses)});
    const QDate day(2024, 3, 31);
    expenseAt(QDateTime(day, QTime(8, 0)), {{"store", "Morning"}});
    expenseAt(QDateTime(day, QTime(23, 59, 59, 900)), {{"store", "Night"}});
    expenseAt(QDateTime(QDate(2024, 3, 1), QTime(0, 0)), {{"store", "First"}});
    auto names = [](const QList<Expense>& list) {
        std::vector<QString> result;
        for (const Expense& e : list) result.push_back(e.store);
        return result;
    };
    EXPECT_EQ(names(awaitTask(container.future(dateExpensesProvider(day)))), (std::vector<QString>{"Night", "Morning"}));
    EXPECT_EQ(names(awaitTask(container.future(monthlyExpensesProvider(QDate(2024, 3, 1))))),
              (std::vector<QString>{"Night", "Morning", "First"}));

    ProviderContainer broken({expenseRepositoryProvider.overrideWithValue(std::make_shared<ExpenseRepositoryImpl>(
        std::make_shared<ExpenseDataSource>(ExpenseDataSource::Dependencies{.database = [] { return std::shared_ptr<Database>(); }})))});
    // The same null database that made the ledger month throw gives an empty list here.
    EXPECT_TRUE(awaitTask(broken.future(monthlyExpensesProvider(QDate(2024, 3, 1)))).isEmpty());
}

TEST_F(LedgerMonthStoreTest, TheExpenseTabReloadsTheSelectedMonthsExpenses) {
    // The clock is set before the container is read, because the selected month follows from it:
    // 20 July gives 1 July at midnight.
    FakeClock clock(QDateTime(QDate(2024, 7, 20), QTime(9, 0)));
    ProviderContainer container({expenseRepositoryProvider.overrideWithValue(expenses)});
    EXPECT_EQ(container.read(selectedMonthProvider), QDateTime(QDate(2024, 7, 1), QTime(0, 0)));
    const auto& july = monthlyExpensesProvider(QDate(2024, 7, 1));
    QObject watcher;
    container.listen(july, &watcher, [](const AsyncValue<QList<Expense>>&) {});
    EXPECT_TRUE(awaitTask(container.future(july)).isEmpty());
    expenseAt(QDateTime(QDate(2024, 7, 5), QTime(10, 0)));
    EXPECT_TRUE(awaitTask(container.future(july)).isEmpty());  // it does not follow the data by itself
    // Running the hooks of the expense tab makes the provider read again, so the next result has
    // the new expense.
    DesktopTabRefreshHooks().run(DesktopNavTab::expense, container);
    EXPECT_EQ(awaitTask(container.future(july)).size(), 1);
}

TEST_F(LedgerMonthStoreTest, ThePersonalSearchSource) {
    // The co_return after the throw is never reached, but it makes the lambda a coroutine, so the
    // error comes out when the task is awaited and not when the lambda is called.
    PersonalLedgerSearchSource source(
        expenses, incomes, []() -> QCoro::Task<QList<Category>> { throw Error("disk"); co_return {}; },
        []() -> QCoro::Task<QList<IncomeCategory>> { co_return QList<IncomeCategory>{IncomeCategory{.id = "salary", .name = "Salary"}}; });
    // The name lookup does not load anything itself, so a valid id has no name until
    // getIncomeCategories has run.
    EXPECT_EQ(source.incomeCategoryName(QStringLiteral("salary")), std::nullopt);
    EXPECT_EQ(awaitTask(source.getCategories()).message(), "Failed to load categories: disk");
    ASSERT_TRUE(awaitTask(source.getIncomeCategories()).isSuccess());
    EXPECT_EQ(source.incomeCategoryName(QStringLiteral("salary")), "Salary");
    EXPECT_EQ(source.incomeCategoryName(std::nullopt), std::nullopt);
    const Result<std::optional<LedgerExpenseDateRange>> range = awaitTask(source.getExpenseDateRange());
    ASSERT_TRUE(range.isSuccess());
    EXPECT_FALSE(range.value().has_value());
    EXPECT_EQ(source.expenseDetailRoute(Expense{.id = 7})->path, "/expense/7");
    // An expense without an id gets no route at all here, unlike the month store, which gives
    // /expense/0.
    EXPECT_FALSE(source.expenseDetailRoute(Expense{}));
    EXPECT_EQ(source.incomeEditRoute(Income{.id = "i1"})->path, "/income/edit/i1");
    // The id is percent-encoded; otherwise its slash, question mark and hash would be read as
    // parts of the route.
    EXPECT_EQ(source.incomeEditRoute(Income{.id = "imp/1?#"})->path, "/income/edit/imp%2F1%3F%23");

    const QDateTime day(QDate(2024, 6, 3), QTime(9, 0));
    incomeAt("a", day, 1, {{"source", "Coffee refund"}, {"category_id", "salary"}});
    incomeAt("b", day, 1, {{"memo", "100% bonus"}, {"category_id", "bonus"}});
    incomeAt("c", day, 1, {{"source", "Salary"}});
    // All three rows share a date, so the ids are sorted to keep the comparison independent of the
    // order found. That date is also the end of the searched range, so a row exactly at the end
    // must be included.
    auto ids = [&](std::optional<QStringList> categories, std::optional<QString> query) {
        std::vector<QString> result;
        const auto found = awaitTask(source.searchIncomes(categories, day.addDays(-1), day, query));
        for (const Income& income : found.value()) result.push_back(income.id);
        std::sort(result.begin(), result.end());
        return result;
    };
    // The query is trimmed and matched without regard to case, so it finds "Coffee refund".
    EXPECT_EQ(ids(std::nullopt, QStringLiteral(" coffee ")), std::vector<QString>{"a"});
    EXPECT_EQ(ids(std::nullopt, QStringLiteral("0%")), std::vector<QString>{"b"});
    // In SQL LIKE an underscore matches any single character and would find all three rows; here
    // it must count as an ordinary one.
    EXPECT_EQ(ids(std::nullopt, QStringLiteral("_")), std::vector<QString>{});
    // An empty list means no filter, so even c, which has no category, is found. With categories
    // named, as in the next check, c drops out.
    EXPECT_EQ(ids(QStringList{}, std::nullopt), (std::vector<QString>{"a", "b", "c"}));
    EXPECT_EQ(ids(QStringList{"bonus", "salary"}, std::nullopt), (std::vector<QString>{"a", "b"}));
}

}  // namespace
}  // namespace quillet::test
