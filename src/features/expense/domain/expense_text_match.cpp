/*
 * Decides whether an expense, full or brief, matches a search text. Both record types go through
 * one shared test of store and memo, so a change to what is searched reaches both. Callers prepare
 * the needle once and pass it to each test.
 */
#include "features/expense/domain/expense_text_match.h"

namespace quillet {

QString expenseSearchNeedle(const QString& typed) { return typed.trimmed().toLower(); }

// Compared without case, as lower-casing both sides would, but with no
// lower-cased copy of every store and memo.
bool textHoldsNeedle(const QString& text, const QString& needle) { return text.contains(needle, Qt::CaseInsensitive); }

namespace {
bool storeOrMemoHoldsNeedle(const QString& store, const std::optional<QString>& memo, const QString& needle) {
    return textHoldsNeedle(store, needle) || (memo && textHoldsNeedle(*memo, needle));
}
}  // namespace

bool expenseHoldsNeedle(const Expense& expense, const QString& needle) {
    return storeOrMemoHoldsNeedle(expense.store, expense.memo, needle);
}

bool briefHoldsNeedle(const ExpenseBrief& brief, const QString& needle) {
    return storeOrMemoHoldsNeedle(brief.store, brief.memo, needle);
}

QList<Expense> expensesHoldingNeedle(QList<Expense> expenses, const QString& needle) {
    if (needle.isEmpty()) return expenses;
    // The list was taken by value, so removing from it leaves the caller's own list as it was.
    expenses.removeIf([&](const Expense& expense) { return !expenseHoldsNeedle(expense, needle); });
    return expenses;
}

}  // namespace quillet
