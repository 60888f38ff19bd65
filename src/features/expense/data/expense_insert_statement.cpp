#include "features/expense/data/expense_insert_statement.h"

#include "core/database/database.h"
#include "core/database/database_error.h"
#include "models/expense_input_source.h"

#include <sqlite3.h>

#include <algorithm>

namespace quillet {

namespace {

const QString kExpenseInsertTable = QStringLiteral("expenses");

// PurchaseItemList's text of an empty list, without a call per row.
const QString kNoItems = QStringLiteral("[]");

int flagOf(bool value) { return value ? 1 : 0; }

// The INSERT of `rowCount` records in one statement, stepping once per new
// row with its id (RETURNING: in no promised order). Many rows a statement
// matter here: this SQLite's full-text tables write their pending terms out
// at the start of every statement that changes them, the text index's
// trigger included, which cost more than the row itself.
QString insertRowsSql(int rowCount) {
    const QStringList& columns = ExpenseInsertStatement::columns();
    QString row = QStringLiteral("(?");
    for (qsizetype i = 1; i < columns.size(); ++i) row += QStringLiteral(", ?");
    row += QLatin1Char(')');
    QString sql = QStringLiteral("INSERT INTO ") + kExpenseInsertTable + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                  QStringLiteral(") VALUES ");
    sql.reserve(sql.size() + rowCount * (row.size() + 2) + 16);
    for (int i = 0; i < rowCount; ++i) {
        if (i > 0) sql += QStringLiteral(", ");
        sql += row;
    }
    return sql + QStringLiteral(" RETURNING id");
}

// The most records one statement can bind on this connection.
int recordsPerStatementAllowed(Database& database) {
    const int variables = sqlite3_limit(database.handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    return std::max(1, variables / int(ExpenseInsertStatement::columns().size()));
}

// The largest power of two not above `count` (count >= 1).
int powerOfTwoBelow(qsizetype count) {
    int size = 1;
    while (qsizetype(size) * 2 <= count) size *= 2;
    return size;
}

}  // namespace

const QStringList& ExpenseInsertStatement::columns() {
    static const QStringList names{
        QStringLiteral("store"), QStringLiteral("amount"), QStringLiteral("categoryId"), QStringLiteral("date"),
        QStringLiteral("originalText"), QStringLiteral("imagePath"), QStringLiteral("items"), QStringLiteral("memo"),
        QStringLiteral("is_fixed_expense"), QStringLiteral("fixed_expense_id"), QStringLiteral("is_installment"),
        QStringLiteral("installment_months"), QStringLiteral("installment_current"), QStringLiteral("installment_group_id"),
        QStringLiteral("is_early_payoff"), QStringLiteral("is_excluded_from_budget"), QStringLiteral("created_at"),
        QStringLiteral("updated_at"), QStringLiteral("input_source"), QStringLiteral("ai_suggested_category_id"),
        QStringLiteral("payment_method_id"), QStringLiteral("cloud_id"), QStringLiteral("is_dirty")};
    return names;
}

ExpenseInsertStatement::ExpenseInsertStatement(Database& database, const QString& now)
    : _database(database),
      _now(now),
      _rowsPerStatement(std::min(kRowsPerStatement, recordsPerStatementAllowed(database))) {}

QList<qint64> ExpenseInsertStatement::insertAll(const QList<Expense>& expenses,
                                                const QList<std::optional<QString>>& storedImages, const QStringList& cloudIds) {
    QList<qint64> ids;
    ids.reserve(expenses.size());
    // Full statements first, then the rest in falling powers of two: a few
    // fixed texts stay cached whatever the count.
    qsizetype from = 0;
    while (from < expenses.size()) {
        const qsizetype left = expenses.size() - from;
        const int count = left >= _rowsPerStatement ? _rowsPerStatement : std::min(_rowsPerStatement, powerOfTwoBelow(left));
        insertRows(from, count, expenses, storedImages, cloudIds, ids);
        from += count;
    }
    return ids;
}

void ExpenseInsertStatement::insertRows(qsizetype from, int count, const QList<Expense>& expenses,
                                        const QList<std::optional<QString>>& storedImages, const QStringList& cloudIds,
                                        QList<qint64>& ids) {
    CachedStatement statement = _database.cached(insertRowsSql(count));
    Statement& insert = *statement;
    const int perRow = int(columns().size());
    for (int row = 0; row < count; ++row) {
        const qsizetype index = from + row;
        bindRecord(insert, row * perRow + 1, expenses[index], storedImages[index], cloudIds[index]);
    }
    // The rows are inserted in their order and an AUTOINCREMENT id only
    // grows, so the ids in ascending order are the records' in order.
    const qsizetype first = ids.size();
    while (insert.step()) ids.append(insert.columnInt64(0));
    insert.reset();
    std::sort(ids.begin() + first, ids.end());
    if (ids.size() - first != count)
        throw DatabaseError(QStringLiteral("insert of %1 expenses answered %2 ids").arg(count).arg(ids.size() - first), SQLITE_ERROR);
}

void ExpenseInsertStatement::bindRecord(Statement& insert, int first, const Expense& expense,
                                        const std::optional<QString>& storedImage, const QString& cloudId) const {
    insert.bind(first, expense.store)
        .bind(first + 1, expense.amount)
        .bind(first + 2, expense.categoryId)
        .bind(first + 3, expense.date)
        .bind(first + 4, nullable(expense.originalText))
        .bind(first + 5, nullable(storedImage))
        .bind(first + 6, expense.items.isEmpty() ? kNoItems : PurchaseItemList::toJson(expense.items))
        .bind(first + 7, nullable(expense.memo))
        .bind(first + 8, flagOf(expense.isFixedExpense))
        .bind(first + 9, nullable(expense.fixedExpenseId))
        .bind(first + 10, flagOf(expense.isInstallment))
        .bind(first + 11, nullable(expense.installmentMonths))
        .bind(first + 12, nullable(expense.installmentCurrent))
        .bind(first + 13, nullable(expense.installmentGroupId))
        .bind(first + 14, flagOf(expense.isEarlyPayoff))
        .bind(first + 15, flagOf(expense.isExcludedFromBudget))
        .bind(first + 16, _now)
        .bind(first + 17, _now)
        .bind(first + 18, expense.inputSource ? QVariant(expenseInputSourceName(*expense.inputSource)) : QVariant())
        .bind(first + 19, nullable(expense.aiSuggestedCategoryId))
        .bind(first + 20, nullable(expense.paymentMethodId))
        .bind(first + 21, cloudId)
        .bind(first + 22, 1);
}

}  // namespace quillet
