#pragma once

#include "models/expense.h"
#include "models/expense_brief.h"

#include <QList>
#include <QString>

namespace quillet {

// The text test of the expense search. The needle is the typed text trimmed
// and lower-cased; an expense holds it when its store or memo contains it
// without regard to case, as QString compares (each character folded).
QString expenseSearchNeedle(const QString& typed);
bool expenseHoldsNeedle(const Expense& expense, const QString& needle);
bool briefHoldsNeedle(const ExpenseBrief& brief, const QString& needle);
// The test of one text, store or memo.
bool textHoldsNeedle(const QString& text, const QString& needle);
// The expenses that hold it, in their order; all of them for an empty needle.
QList<Expense> expensesHoldingNeedle(QList<Expense> expenses, const QString& needle);

}  // namespace quillet
