/*
 * Answers budget store calls from memory for tests. Each call passes through hold(), which either
 * goes straight on or parks the coroutine on a promise until releaseAnswers() finishes it. Only
 * after that does a call look at its failure text and the stored data, so a test can change either
 * while the answer is pending. Saves and clears rewrite the same snapshot that load() returns,
 * while the category and expense lists are filled by the test.
 */
#pragma once

#include "features/budget/domain/basic_budget_store.h"

#include <QFuture>
#include <QPromise>

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace quillet::test {

// A basic budget store in memory that behaves like a ledger's: a save
// stores what it is given and a clear turns the budget off. Each answer can
// be held back until the test releases it, and each call can fail with the
// message a shared ledger's backend gives ("not_authorized: ...").
class FakeBasicBudgetStore : public BasicBudgetStore {
public:
    BasicBudgetSnapshot snapshot;
    QList<Category> categories;
    QList<FixedExpense> fixedExpenses;
    QList<CategoryBudgetEntity> categoryBudgets;
    std::optional<QString> loadFailure, saveFailure, clearFailure, categoriesFailure, fixedExpensesFailure,
        categoryBudgetsFailure;
    bool holdAnswers = false;  // every call waits for releaseAnswers()
    std::vector<BasicBudgetSaveRequest> saves;
    int clears = 0;
    int loads = 0;

    int heldCount() const { return int(_held.size()); }
    // Lets every held call answer, in the order they came.
    void releaseAnswers() {
        // The list is swapped out first, so a call that arrives while promises finish is held for
        // the next release and cannot change the vector being walked.
        std::vector<std::shared_ptr<QPromise<void>>> held;
        held.swap(_held);
        for (const auto& promise : held) promise->finish();
    }

    QCoro::Task<Result<BasicBudgetSnapshot>> load() override {
        co_await hold();
        // Counted after the wait, so a held load is not in the count yet, while a load that then
        // fails is.
        ++loads;
        if (loadFailure) co_return Failure(*loadFailure);
        co_return Success<BasicBudgetSnapshot>{snapshot};
    }
    QCoro::Task<VoidResult> save(BasicBudgetSaveRequest request) override {
        // Recorded before the wait and the failure check, so requests that are pending or refused
        // show up too.
        saves.push_back(request);
        co_await hold();
        if (saveFailure) co_return Failure(*saveFailure);
        // An amount of 0 or less turns the budget off: amount, mode and seed fall back to the
        // snapshot's defaults, while income, start day and categories are taken from the request.
        if (request.amount <= 0) {
            snapshot = BasicBudgetSnapshot{.income = request.income, .startDay = request.startDay,
                                           .useLastDayOfMonth = request.useLastDayOfMonth,
                                           .includedCategoryIds = request.includedCategoryIds};
        } else {
            // A seed counts only outside the monthly mode; a monthly save that carries a seed
            // stores none.
            const bool daily = request.mode != BudgetMode::monthly;
            snapshot = BasicBudgetSnapshot{request.amount, request.income, request.startDay, request.useLastDayOfMonth,
                                           request.mode, daily ? request.dailySeedAmount : std::nullopt,
                                           request.includedCategoryIds};
        }
        co_return quillet::ok();
    }
    QCoro::Task<VoidResult> clear() override {
        ++clears;
        co_await hold();
        if (clearFailure) co_return Failure(*clearFailure);
        // Income, start day and included categories outlive a clear; only the three fields below
        // are reset.
        snapshot.monthlyBudget = 0;
        snapshot.mode = BudgetMode::monthly;
        snapshot.dailySeedAmount.reset();
        co_return quillet::ok();
    }
    QCoro::Task<Result<QList<Category>>> getCategories() override {
        co_await hold();
        if (categoriesFailure) co_return Failure(*categoriesFailure);
        co_return Success<QList<Category>>{categories};
    }
    QCoro::Task<Result<QList<FixedExpense>>> getFixedExpenses() override {
        co_await hold();
        if (fixedExpensesFailure) co_return Failure(*fixedExpensesFailure);
        co_return Success<QList<FixedExpense>>{fixedExpenses};
    }
    QCoro::Task<Result<QList<CategoryBudgetEntity>>> getCategoryBudgets() override {
        co_await hold();
        if (categoryBudgetsFailure) co_return Failure(*categoryBudgetsFailure);
        co_return Success<QList<CategoryBudgetEntity>>{categoryBudgets};
    }

private:
    QCoro::Task<void> hold() {
        if (!holdAnswers) co_return;
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        // Owned both here and by the waiting coroutine, so the promise outlives the swap in
        // releaseAnswers(). A QPromise destroyed unfinished would cancel its future.
        _held.push_back(promise);
        QFuture<void> future = promise->future();
        co_await future;
    }

    std::vector<std::shared_ptr<QPromise<void>>> _held;
};

inline Category category(const QString& id, const QString& name, const QString& icon = QStringLiteral("restaurant")) {
    Category result;
    result.id = id;
    result.name = name;
    result.emoji = icon;
    return result;
}

}  // namespace quillet::test
