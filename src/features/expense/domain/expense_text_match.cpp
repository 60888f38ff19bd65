#include "features/expense/domain/expense_text_match.h"

namespace quillet {

QString expenseSearchNeedle(const QString& typed) { return typed.trimmed().toLower(); }

bool expenseHoldsNeedle(const Expense& expense, const QString& needle) {
    // Compared without case, as lower-casing both sides would, but with no
    // lower-cased copy of every store and memo.
    return expense.store.contains(needle, Qt::CaseInsensitive) ||
           (expense.memo && expense.memo->contains(needle, Qt::CaseInsensitive));
}

QList<Expense> expensesHoldingNeedle(QList<Expense> expenses, const QString& needle) {
    if (needle.isEmpty()) return expenses;
    expenses.removeIf([&](const Expense& expense) { return !expenseHoldsNeedle(expense, needle); });
    return expenses;
}

}  // namespace quillet
