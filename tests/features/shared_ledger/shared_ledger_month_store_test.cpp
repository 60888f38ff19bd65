/*
 * Drives a SharedLedgerMonthStore through fake expense, income and category sources and checks the
 * month, the deletions and the routes it produces. A test scripts the fakes' result fields, then
 * either calls load(), which builds a store and awaits loadMonth for a moment in March 2025, or
 * keeps one store and calls it directly. The fakes read their fields at call time and are shared
 * with the store by pointer, so an answer can be changed between two calls. Arguments worth
 * checking, such as the date range and the deleted ids, are recorded on the expense fake and
 * compared after the call.
 */
#include "features/shared_ledger/data/shared_ledger_month_store.h"

#include "features/shared_ledger/domain/shared_income_repository.h"
#include "support/await_task.h"
#include "support/refusing_shared_expenses.h"
#include "support/scoped_language.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

const QString kMonthGroup = QStringLiteral("g-month");

// Reads answer from month and stored whatever group or id is passed; the two deletes succeed and
// append what they were given. A test can therefore tell a single-row delete from a series delete
// by looking at which list grew.
struct ScriptedMonthExpenses : RefusingSharedExpenses {
    // Starts as a success with an empty list, so a test scripts just the sources it is about and
    // the rest of the month still loads.
    Result<QList<SharedExpense>> month = Success<QList<SharedExpense>>{{}};
    Result<std::optional<SharedExpense>> stored = Success<std::optional<SharedExpense>>{std::nullopt};
    QList<qint64> deleted;
    QStringList seriesDeleted;
    // Empty until the first read, which keeps "not asked" apart from a date that was passed. A
    // later read overwrites both.
    std::optional<QDate> askedStart, askedEnd;

    QCoro::Task<Result<QList<SharedExpense>>> getExpenses(QString, QDate start, QDate end, bool) override {
        askedStart = start;
        askedEnd = end;
        // The cast through decltype builds a copy, so the scripted answer stays in place for the
        // next load.
        co_return decltype(month)(month);
    }
    QCoro::Task<Result<std::optional<SharedExpense>>> getById(QString, qint64) override { co_return decltype(stored)(stored); }
    QCoro::Task<Result<void>> deleteExpense(QString, qint64 localId, SharedDeleteActivity) override {
        deleted.append(localId);
        co_return Success<void>{};
    }
    QCoro::Task<Result<int>> deleteInstallmentSeries(QString, QString series) override {
        seriesDeleted.append(series);
        // Three differs from the count of 1 that the store reports for a single row, so the
        // returned number shows which path ran.
        co_return Success<int>{3};
    }
};

struct ScriptedMonthIncomes : UnavailableSharedIncomeRepository {
    Result<QList<SharedIncome>> month = Success<QList<SharedIncome>>{{}};
    QCoro::Task<Result<QList<SharedIncome>>> getIncomes(QString, std::optional<QDate>, std::optional<QDate>) override {
        co_return decltype(month)(month);
    }
};

// The two sources can disagree on purpose: live is a Result and can fail, while everName is a
// plain map with no way to report a failure.
struct ScriptedMonthIncomeCategories : UnavailableSharedIncomeCategoryRepository {
    Result<QList<SharedIncomeCategory>> live = Success<QList<SharedIncomeCategory>>{{}};
    QHash<QString, QString> everName;
    QCoro::Task<Result<QList<SharedIncomeCategory>>> getCategories(QString, bool) override { co_return decltype(live)(live); }
    QCoro::Task<QHash<QString, QString>> getCategoryNamesIncludingDeleted(QString) override { co_return decltype(everName)(everName); }
};

class SharedLedgerMonthStoreTest : public ::testing::Test {
protected:
    // The category source is a lambda that reads the fixture's field through this when it is
    // called, not when the store is built. Reassigning categories afterwards therefore takes
    // effect, and the store must not outlive the fixture.
    SharedLedgerMonthStore store() {
        return SharedLedgerMonthStore(
            expenses, incomes,
            [this](QString) -> QCoro::Task<Result<QList<SharedCategory>>> { co_return decltype(categories)(categories); }, incomeCategories,
            kMonthGroup, &SharedLedgerMonthStore::separateCategoryLabel);
    }
    // Builds a row at local noon on the given day of March 2025, inside the month that load() asks
    // for. The amount and day have defaults because several tests care just about the id and the
    // category.
    static SharedExpense expense(qint64 id, const QString& categoryId, double amount = 1000, int day = 5) {
        SharedExpense e;
        e.id = id;
        e.groupId = kMonthGroup;
        e.sharedCategoryId = categoryId;
        e.store = QStringLiteral("Store %1").arg(id);
        e.amount = amount;
        e.date = QDateTime(QDate(2025, 3, day), QTime(12, 0)).toMSecsSinceEpoch();
        return e;
    }
    static SharedCategory category(const QString& id, const QString& name, const QString& emoji) {
        SharedCategory c;
        c.id = id;
        c.groupId = kMonthGroup;
        c.name = name;
        c.emoji = emoji;
        return c;
    }
    // The 17th at 15:00 lies in the middle of the month, so the range the fake records must have
    // been worked out by the store. The store is a local variable and stays alive until awaitTask
    // has finished the coroutine.
    Result<LedgerMonthData> load() {
        SharedLedgerMonthStore s = store();
        return awaitTask(s.loadMonth(QDateTime(QDate(2025, 3, 17), QTime(15, 0))));
    }

    std::shared_ptr<ScriptedMonthExpenses> expenses = std::make_shared<ScriptedMonthExpenses>();
    std::shared_ptr<ScriptedMonthIncomes> incomes = std::make_shared<ScriptedMonthIncomes>();
    std::shared_ptr<ScriptedMonthIncomeCategories> incomeCategories = std::make_shared<ScriptedMonthIncomeCategories>();
    Result<QList<SharedCategory>> categories = Success<QList<SharedCategory>>{{}};
};

TEST_F(SharedLedgerMonthStoreTest, ExpensesOfAMissingCategoryShowTheFallbackInEachLanguage) {
    categories = Success<QList<SharedCategory>>{{category(QStringLiteral("c-food"), QStringLiteral("Food"), QStringLiteral("restaurant"))}};
    // Listed oldest first, so finding the 9th at index 0 later shows that the order comes from the
    // store. The category c-gone is absent from the list above and needs the fallback.
    expenses->month = Success<QList<SharedExpense>>{{expense(1, QStringLiteral("c-food"), 1234.5, 3),
                                                     expense(2, QStringLiteral("c-gone"), 500, 9)}};
    const std::pair<AppLanguage, QString> languages[] = {{AppLanguage::Korean, QStringLiteral("별도")},
                                                         {AppLanguage::Japanese, QStringLiteral("サブ")},
                                                         {AppLanguage::English, QStringLiteral("Separate")}};
    for (const auto& [language, label] : languages) {
        // The language is set before the load, and the checks run inside the same scope, so the
        // label is compared under the language it was made for.
        ScopedLanguage scoped(language);
        const Result<LedgerMonthData> month = load();
        ASSERT_TRUE(month.isSuccess()) << month.message().toStdString();
        ASSERT_EQ(month.value().items.size(), 2);
        const LedgerExpenseItemPtr& newest = month.value().items[0];  // the 9th before the 3rd
        EXPECT_EQ(newest->scopedKey(), QStringLiteral("shared:2"));
        EXPECT_EQ(newest->categoryName(), label);
        EXPECT_EQ(newest->categoryIcon(), QStringLiteral("more_horiz"));
        const LedgerExpenseItemPtr& food = month.value().items[1];
        EXPECT_EQ(food->categoryName(), QStringLiteral("Food"));
        EXPECT_EQ(food->categoryIcon(), QStringLiteral("restaurant"));
        // 1234.5 becomes 1235: a half goes up to the next whole amount, where rounding to even
        // would give 1234.
        EXPECT_EQ(food->amount(), 1235);
        EXPECT_EQ(month.value().dataVersion, 0);
    }
    // The 17th widens to the whole month, and the end is its last day, the 31st, not the first of
    // April.
    EXPECT_EQ(expenses->askedStart, QDate(2025, 3, 1));
    EXPECT_EQ(expenses->askedEnd, QDate(2025, 3, 31));
}

// A category name is looked up in the live list first, then among the names ever known. An income
// without a category id has no name at all, unlike an expense, which gets a fallback label.
TEST_F(SharedLedgerMonthStoreTest, IncomeCategoriesKeepDeletedNamesAndTakeRenames) {
    SharedIncomeCategory renamed;
    renamed.id = QStringLiteral("ic-live");
    renamed.name = QStringLiteral("Salary (new)");
    incomeCategories->live = Success<QList<SharedIncomeCategory>>{{renamed}};
    incomeCategories->everName = {{QStringLiteral("ic-live"), QStringLiteral("Salary")},
                                  {QStringLiteral("ic-deleted"), QStringLiteral("Bonus")}};
    // One income for each outcome: a renamed live category, a deleted one, and none.
    SharedIncome a, b, c;
    a.id = 1;
    a.amount = 10.5;
    a.sharedIncomeCategoryId = QStringLiteral("ic-live");
    b.id = 2;
    b.sharedIncomeCategoryId = QStringLiteral("ic-deleted");
    c.id = 3;
    incomes->month = Success<QList<SharedIncome>>{{a, b, c}};

    const Result<LedgerMonthData> month = load();
    ASSERT_TRUE(month.isSuccess()) << month.message().toStdString();
    ASSERT_EQ(month.value().incomes.size(), 3);
    // The cast to a reference throws std::bad_cast if an entry has another type, so a wrong entry
    // fails the test instead of being read as something else.
    const auto nameOf = [&](int i) { return dynamic_cast<const SharedLedgerIncomeEntry&>(*month.value().incomes[i]).categoryName(); };
    EXPECT_EQ(nameOf(0), QStringLiteral("Salary (new)"));
    EXPECT_EQ(nameOf(1), QStringLiteral("Bonus"));
    EXPECT_EQ(nameOf(2), std::nullopt);
    EXPECT_EQ(month.value().incomes[0]->amount(), 11);

    // Without the live list the month still loads, with the names ever known.
    incomeCategories->live = Failure(QStringLiteral("offline"));
    const Result<LedgerMonthData> offline = load();
    ASSERT_TRUE(offline.isSuccess());
    // The old name returns because the rename was known just to the live list, which now fails.
    EXPECT_EQ(dynamic_cast<const SharedLedgerIncomeEntry&>(*offline.value().incomes[0]).categoryName(), QStringLiteral("Salary"));
}

// All sources may fail at once, but one message is reported, chosen by a fixed order: expenses,
// then incomes, then categories. The last case leaves incomes healthy to show that the order holds
// across a gap.
TEST_F(SharedLedgerMonthStoreTest, TheFirstFailureAmongExpensesIncomesAndCategoriesWins) {
    struct Case {
        bool expensesFail, incomesFail, categoriesFail;
        const char* expected;
    };
    const Case cases[] = {{true, true, true, "expenses down"},
                          {false, true, true, "incomes down"},
                          {false, false, true, "categories down"},
                          {true, false, true, "expenses down"}};
    // Fails in every case, yet its text is never expected: this source does not decide the outcome
    // of the load.
    incomeCategories->live = Failure(QStringLiteral("income categories down"));
    for (const Case& c : cases) {
        // The first arm is wrapped in Result because Failure and Success are different types and
        // the conditional needs a common one.
        expenses->month = c.expensesFail ? Result<QList<SharedExpense>>(Failure(QStringLiteral("expenses down")))
                                         : Success<QList<SharedExpense>>{{}};
        incomes->month = c.incomesFail ? Result<QList<SharedIncome>>(Failure(QStringLiteral("incomes down")))
                                       : Success<QList<SharedIncome>>{{}};
        categories = c.categoriesFail ? Result<QList<SharedCategory>>(Failure(QStringLiteral("categories down")))
                                      : Success<QList<SharedCategory>>{{}};
        const Result<LedgerMonthData> month = load();
        ASSERT_TRUE(month.isFailure());
        EXPECT_EQ(month.message(), QString::fromLatin1(c.expected));
    }
}

// The decision rests on the expense read back from the repository, not on the item passed in.
// Without a series id, or without a readable row, the store falls back to deleting one row.
TEST_F(SharedLedgerMonthStoreTest, DeletesTheSeriesOnlyWhenTheStoredExpenseNamesOne) {
    SharedLedgerMonthStore s = store();
    const auto item = std::make_shared<SharedLedgerExpenseItem>(
        SharedLedgerExpenseItem::fromSharedExpense({}, {}, expense(7, QStringLiteral("c-food"))));

    expenses->stored = Success<std::optional<SharedExpense>>{expense(7, QStringLiteral("c-food"))};
    Result<int> plain = awaitTask(s.deleteInstallmentSeries(item));
    ASSERT_TRUE(plain.isSuccess());
    EXPECT_EQ(plain.value(), 1);
    EXPECT_EQ(expenses->deleted, QList<qint64>{7});

    // A failed read still deletes the row.
    expenses->stored = Failure(QStringLiteral("offline"));
    ASSERT_TRUE(awaitTask(s.deleteInstallmentSeries(item)).isSuccess());
    // The second 7 comes from the fallback after the failed read. The outer parentheses keep the
    // macro from splitting the list at its comma.
    EXPECT_EQ(expenses->deleted, (QList<qint64>{7, 7}));

    SharedExpense instalment = expense(7, QStringLiteral("c-food"));
    // The padding must be gone by the time the id reaches the repository, as the check for
    // series-1 below shows.
    instalment.installmentGroupId = QStringLiteral("  series-1 ");
    expenses->stored = Success<std::optional<SharedExpense>>{instalment};
    const Result<int> series = awaitTask(s.deleteInstallmentSeries(item));
    ASSERT_TRUE(series.isSuccess());
    EXPECT_EQ(series.value(), 3);
    EXPECT_EQ(expenses->seriesDeleted, QStringList{QStringLiteral("series-1")});
    // Still the two earlier deletes: the series delete replaces the single-row delete and does not
    // run in addition to it.
    EXPECT_EQ(expenses->deleted.size(), 2);
}

TEST_F(SharedLedgerMonthStoreTest, RoutesAddOnTheFirstOfTheMonthAndEditByLocalId) {
    SharedLedgerMonthStore s = store();
    const LedgerRoute add = s.addRoute(QDateTime(QDate(2025, 3, 17), QTime(18, 30)));
    EXPECT_EQ(add.path, QStringLiteral("/expense/add"));
    const QVariantMap extra = add.extra.toMap();
    // The day and the time are both dropped: the 17th at 18:30 opens the form at midnight on the
    // 1st.
    EXPECT_EQ(extra.value(QStringLiteral("date")).toDateTime(), QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    EXPECT_EQ(extra.value(QStringLiteral("initialLedger")).value<LedgerRef>(), LedgerRef::shared(kMonthGroup));
    const SharedLedgerExpenseItem item = SharedLedgerExpenseItem::fromSharedExpense({}, {}, expense(7, QStringLiteral("c")));
    EXPECT_EQ(s.editRoute(item), QStringLiteral("/shared/expense/7"));
}

}  // namespace
}  // namespace quillet::test
