#include "data/expense_budget_check_index.h"

#include "core/database/database.h"

namespace quillet {

const QString& ExpenseBudgetCheckIndex::loopRowCondition() {
    // Comparisons and typeof never fail, so no write can fail on this index.
    // A text or blob amount compares above every number and NULL is caught by
    // its type, so the range also sends every amount that is no number.
    static const QString condition = QStringLiteral(
        "(typeof(store) <> 'text' OR typeof(date) <> 'integer' OR typeof(categoryId) <> 'text' "
        "OR typeof(amount) NOT IN ('integer', 'real') "
        "OR amount <= -4503599627370496.0 OR amount >= 4503599627370496.0)");
    return condition;
}

void ExpenseBudgetCheckIndex::ensure(Database& database) {
    if (database.indexExists(QStringLiteral("idx_expenses_budget_loop_rows"))) return;
    database.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_expenses_budget_loop_rows ON expenses (date) WHERE ") +
                  loopRowCondition());
}

}  // namespace quillet
