/*
 * Supplies the category correction service with the past categories of one store, read from the
 * local expenses table. The provider wires a default-context history into the service, which then
 * asks newestAtStore() for rows. Each call fetches the connection through the context, so the
 * history object holds no connection itself.
 */
#include "features/expense/data/expense_store_category_history.h"

#include "core/database/database.h"
#include "core/database/statement.h"

namespace quillet {

namespace {

// Guards against NULL and other storage types, so that they stay distinct from an empty text.
std::optional<QString> optionalColumnText(const Statement& statement, int column) {
    if (statement.columnType(column) != Statement::ColumnType::Text) return std::nullopt;
    return statement.columnText(column);
}

}  // namespace

const Provider<CategoryCorrectionService> categoryCorrectionServiceProvider{
    [](Ref&) { return std::make_shared<CategoryCorrectionService>(std::make_shared<ExpenseStoreCategoryHistory>()); },
    QStringLiteral("categoryCorrectionServiceProvider")};

ExpenseStoreCategoryHistory::ExpenseStoreCategoryHistory(ExpenseStoreContext context) : _context(std::move(context)) {}

// The caller passes the name already normalized, because only the stored side is transformed: "
// Star Cafe " becomes "starcafe" and matches just that spelling. The id order settles expenses
// with equal dates, so LIMIT cuts at a stable place.
std::vector<StoreHistoryExpense> ExpenseStoreCategoryHistory::newestAtStore(const QString& normalizedStore, int limit) {
    CachedStatement statement = _context.openDatabase()->cached(QStringLiteral(
        "SELECT categoryId, input_source, ai_suggested_category_id FROM expenses "
        "WHERE REPLACE(LOWER(TRIM(store)), ' ', '') = ? AND input_source IS NOT NULL "
        "ORDER BY date DESC, id DESC LIMIT ?"));
    statement->bindAll({normalizedStore, limit});
    std::vector<StoreHistoryExpense> history;
    while (statement->step()) {
        // A row of NULL, 'x', NULL becomes {"other", "x", nullopt}.
        history.push_back({optionalColumnText(*statement, 0).value_or(QStringLiteral("other")),
                           optionalColumnText(*statement, 1).value_or(QString()), optionalColumnText(*statement, 2)});
    }
    return history;
}

}  // namespace quillet
