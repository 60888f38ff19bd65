/*
 * Copies an expense's list fields into a brief and back, and hands long lists of briefs to a pool
 * thread to be freed. Briefs built by briefsOf() go through of() and carry no whole record, while
 * holding() adds one, which toExpense() then prefers to the fields. A field added to the brief has
 * to be copied in both of() and toExpense(), or it is lost on the way.
 */
#include "models/expense_brief.h"

#include <QThreadPool>

namespace quillet {

ExpenseBrief ExpenseBrief::of(const Expense& expense) {
    ExpenseBrief brief;
    brief.id = expense.id;
    brief.store = expense.store;
    brief.amount = expense.amount;
    brief.categoryId = expense.categoryId;
    brief.date = expense.date;
    brief.memo = expense.memo;
    brief.paymentMethodId = expense.paymentMethodId;
    brief.isFixedExpense = expense.isFixedExpense;
    brief.isInstallment = expense.isInstallment;
    brief.isExcludedFromBudget = expense.isExcludedFromBudget;
    brief.cloudId = expense.cloudId;
    brief.createdAt = expense.createdAt;
    brief.updatedAt = expense.updatedAt;
    brief.inputSource = expense.inputSource;
    return brief;
}

ExpenseBrief ExpenseBrief::holding(const Expense& expense) {
    ExpenseBrief brief = of(expense);
    // Copies of this brief share the one record, so copying the brief does not copy the expense
    // again.
    brief.whole = std::make_shared<const Expense>(expense);
    return brief;
}

Expense ExpenseBrief::toExpense() const {
    // Without a held record, whatever the brief does not carry keeps Expense's own defaults.
    if (whole) return *whole;
    Expense expense;
    expense.id = id;
    expense.store = store;
    expense.amount = amount;
    expense.categoryId = categoryId;
    expense.date = date;
    expense.memo = memo;
    expense.paymentMethodId = paymentMethodId;
    expense.isFixedExpense = isFixedExpense;
    expense.isInstallment = isInstallment;
    expense.isExcludedFromBudget = isExcludedFromBudget;
    expense.cloudId = cloudId;
    expense.createdAt = createdAt;
    expense.updatedAt = updatedAt;
    expense.inputSource = inputSource;
    return expense;
}

QList<ExpenseBrief> briefsOf(const QList<Expense>& expenses) {
    QList<ExpenseBrief> briefs;
    briefs.reserve(expenses.size());
    for (const Expense& expense : expenses) briefs.append(ExpenseBrief::of(expense));
    return briefs;
}

void releaseOffTheWindow(QList<ExpenseBrief> briefs) {
    if (briefs.size() < 1000) return;  // not worth a thread's hop
    // Emptying the list inside the task needs the mutable lambda.
    QThreadPool::globalInstance()->start([dropped = std::move(briefs)]() mutable { dropped = {}; });
}

}  // namespace quillet
