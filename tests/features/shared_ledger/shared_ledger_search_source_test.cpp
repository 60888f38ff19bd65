/*
 * Tests the search source of a shared ledger over repositories that answer from memory. The
 * fixture puts a stats source on top of the scripted repositories and the search source on top of
 * that, so a query runs through both layers. The scripted objects are held by shared pointers, and
 * a test can change the next answer by assigning to them after the set-up. One test covers the
 * income filters, the other the categories, names and routes.
 */
#include "features/shared_ledger/data/shared_ledger_search_source.h"

#include "features/shared_ledger/data/shared_ledger_stats_source.h"
#include "features/shared_ledger/domain/shared_income_repository.h"
#include "support/await_task.h"
#include "support/refusing_shared_expenses.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

const QString kSearchGroup = QStringLiteral("g-search");

// Ignores the group and both dates and returns its rows as they are, so the results below depend
// on the text and category filters and not on a date range in the repository.
struct ScriptedSearchIncomes : UnavailableSharedIncomeRepository {
    QList<SharedIncome> rows;
    QCoro::Task<Result<QList<SharedIncome>>> getIncomes(QString, std::optional<QDate>, std::optional<QDate>) override {
        co_return Success<QList<SharedIncome>>{rows};
    }
};

struct ScriptedSearchIncomeCategories : UnavailableSharedIncomeCategoryRepository {
    Result<QList<SharedIncomeCategory>> live = Success<QList<SharedIncomeCategory>>{{}};
    // Returns a copy, so the scripted answer stays in place for further reads until a test
    // replaces it.
    QCoro::Task<Result<QList<SharedIncomeCategory>>> getCategories(QString, bool) override { co_return decltype(live)(live); }
};

// An empty memo is left unset instead of being stored as an empty string. The date is not set
// either.
SharedIncome searchIncome(qint64 id, const QString& source, const QString& memo, const QString& categoryId) {
    SharedIncome income;
    income.id = id;
    income.cloudId = QStringLiteral("inc-%1").arg(id);
    income.groupId = kSearchGroup;
    income.amount = 1000;
    income.source = source;
    if (!memo.isEmpty()) income.memo = memo;
    income.sharedIncomeCategoryId = categoryId;
    return income;
}

class SharedLedgerSearchSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The word salary is the source of row 1 and, in capitals, part of the memo of row 2. Row
        // 3 lacks it but shares its category with row 1, so the text and category filters select
        // different pairs.
        incomes->rows = {searchIncome(1, QStringLiteral("salary"), {}, QStringLiteral("ic-work")),
                         searchIncome(2, QStringLiteral("Gift"), QStringLiteral("from SALARY week"), QStringLiteral("ic-gift")),
                         searchIncome(3, QStringLiteral("refund"), {}, QStringLiteral("ic-work"))};
        SharedCategory food;
        food.id = QStringLiteral("c-food");
        food.name = QStringLiteral("Food");
        food.emoji = QStringLiteral("restaurant");
        food.budgetAmount = 50000;
        // The last argument is the name given to categories that are not in the list.
        stats = std::make_shared<SharedLedgerStatsSource>(QList<SharedCategory>{food}, std::make_shared<RefusingSharedExpenses>(),
                                                          kSearchGroup, incomeCategories, incomes, QStringLiteral("Other"));
        search = std::make_unique<SharedLedgerSearchSource>(stats);
    }
    // Runs one search to its end and returns the ids in result order, which the list comparisons
    // below rely on.
    QStringList found(std::optional<QStringList> categoryIds, std::optional<QString> query) {
        const Result<QList<Income>> result = awaitTask(search->searchIncomes(std::move(categoryIds), QDate(2025, 3, 1).startOfDay(),
                                                                             QDate(2025, 3, 31).endOfDay(), std::move(query)));
        EXPECT_TRUE(result.isSuccess()) << result.message().toStdString();
        QStringList ids;
        // This id is the cloud id, such as inc-1, and not the number of the shared income.
        for (const Income& income : result.value()) ids << income.id;
        return ids;
    }

    std::shared_ptr<ScriptedSearchIncomes> incomes = std::make_shared<ScriptedSearchIncomes>();
    std::shared_ptr<ScriptedSearchIncomeCategories> incomeCategories = std::make_shared<ScriptedSearchIncomeCategories>();
    std::shared_ptr<SharedLedgerStatsSource> stats;
    std::unique_ptr<SharedLedgerSearchSource> search;
};

TEST_F(SharedLedgerSearchSourceTest, SearchIncomesTrimsAndLowersTheQueryAndAppliesTheCategoryList) {
    // The query becomes "salary" and matches the source of row 1 and the memo of row 2, so both
    // fields are searched without regard to case.
    EXPECT_EQ(found(std::nullopt, QStringLiteral("  SaLaRy ")), (QStringList{QStringLiteral("inc-1"), QStringLiteral("inc-2")}));
    EXPECT_EQ(found(std::nullopt, std::nullopt).size(), 3);
    // A query of blanks is empty once trimmed and filters nothing, just like no query.
    EXPECT_EQ(found(std::nullopt, QStringLiteral("   ")).size(), 3);
    // Both filters must hold: the category leaves rows 1 and 3, the text rows 1 and 2, so row 1
    // remains.
    EXPECT_EQ(found(QStringList{QStringLiteral("ic-work")}, QStringLiteral("salary")), QStringList{QStringLiteral("inc-1")});
    // An empty list lets no category through, whereas a missing list means no category filter.
    EXPECT_EQ(found(QStringList{}, std::nullopt), QStringList{});
}

TEST_F(SharedLedgerSearchSourceTest, CategoriesAndRoutesComeFromTheGroup) {
    const Result<QList<Category>> categories = awaitTask(search->getCategories());
    ASSERT_TRUE(categories.isSuccess());
    ASSERT_EQ(categories.value().size(), 1);
    EXPECT_EQ(categories.value()[0].emoji, QStringLiteral("restaurant"));
    EXPECT_EQ(categories.value()[0].budgetAmount, 50000);

    SharedIncomeCategory work;
    work.id = QStringLiteral("ic-work");
    work.name = QStringLiteral("Work");
    incomeCategories->live = Success<QList<SharedIncomeCategory>>{{work}};
    ASSERT_TRUE(awaitTask(search->getIncomeCategories()).isSuccess());
    EXPECT_EQ(search->incomeCategoryName(QStringLiteral("ic-work")), QStringLiteral("Work"));
    // A failed read keeps the table of the last success.
    incomeCategories->live = Failure(QStringLiteral("offline"));
    EXPECT_TRUE(awaitTask(search->getIncomeCategories()).isFailure());
    EXPECT_EQ(search->incomeCategoriesById().size(), 1);

    Income income;
    income.id = QStringLiteral("inc-1");
    const std::optional<LedgerRoute> edit = search->incomeEditRoute(income);
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(edit->path, QStringLiteral("/income/edit/inc-1"));
    // The path names just the income, so the group travels in the extra data.
    EXPECT_EQ(edit->extra.toMap().value(QStringLiteral("sharedGroupId")).toString(), kSearchGroup);
    // An id of this form gets no edit route, so a caller has to handle an empty result.
    income.id = QStringLiteral("shared-12");
    EXPECT_FALSE(search->incomeEditRoute(income).has_value());

    Expense expense;
    // An expense whose id has not been set has no detail page to open.
    EXPECT_FALSE(search->expenseDetailRoute(expense).has_value());
    expense.id = 7;
    EXPECT_EQ(search->expenseDetailRoute(expense)->path, QStringLiteral("/shared/expense/7"));
    EXPECT_EQ(search->categoryName(QStringLiteral("c-unknown")), QStringLiteral("Other"));
}

}  // namespace
}  // namespace quillet::test
