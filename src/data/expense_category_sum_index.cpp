#include "data/expense_category_sum_index.h"

#include "core/database/database.h"

namespace quillet {

const QString& ExpenseCategorySumIndex::name() {
    static const QString text = QStringLiteral("idx_expenses_counted_category_date");
    return text;
}

const QString& ExpenseCategorySumIndex::countedRowCondition() {
    // "IS 0" keeps the rows "= 0" keeps, but SQLite matches a partial index
    // by the text of its terms: the other statements, which write "= 0",
    // keep their plans and so the order they read rows in.
    static const QString condition = QStringLiteral("deleted_at IS NULL AND is_excluded_from_budget IS 0");
    return condition;
}

void ExpenseCategorySumIndex::ensure(Database& database) {
    if (database.indexExists(name())) return;
    // The id after the date orders one day's rows as the date index does.
    // The two condition columns only let SQLite see that the index covers a
    // sum, which then never reads the table.
    database.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + name() +
                  QStringLiteral(" ON expenses (categoryId, date, id, amount, deleted_at, is_excluded_from_budget) WHERE ") +
                  countedRowCondition());
}

}  // namespace quillet
