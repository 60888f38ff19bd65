/*
 * Turns rows of a statement into FixedExpense values. The constructor resolves column names to
 * positions, and read then uses those positions for one row at a time, so a reader must be given
 * the statement it was built from or one with the same column layout. The small helpers check the
 * stored type before a value is taken: the optional ones turn a missing, NULL or mistyped column
 * into no value, and the required ones turn the same cases into an error.
 */
#include "features/expense/data/fixed_expense_row_reader.h"

#include "core/database/statement.h"
#include "models/row_values.h"

namespace quillet {

namespace {

// Scans from the left, so the first column wins if a name occurs twice. The -1 for an unknown name
// is an ordinary answer here, and fixedExpenseColumnHolds relies on it.
int fixedExpenseColumnIndex(const Statement& statement, QLatin1StringView name) {
    for (int column = 0; column < statement.columnCount(); ++column)
        if (statement.columnName(column) == name) return column;
    return -1;
}

bool fixedExpenseColumnHolds(const Statement& statement, int column, Statement::ColumnType type) {
    // The position is tested first so that -1 never reaches columnType.
    return column >= 0 && statement.columnType(column) == type;
}

// As RowValues reads a Row: a text is present only as a non-null TEXT.
std::optional<QString> fixedExpenseText(const Statement& statement, int column) {
    if (!fixedExpenseColumnHolds(statement, column, Statement::ColumnType::Text)) return std::nullopt;
    QString text = statement.columnText(column);
    if (text.isNull()) return std::nullopt;
    return text;
}

QString requiredFixedExpenseText(const Statement& statement, int column, const char* name) {
    std::optional<QString> text = fixedExpenseText(statement, column);
    // typeError has to throw: the dereference below assumes that a text is present.
    if (!text) RowValues::typeError(QString::fromLatin1(name), "text");
    return std::move(*text);
}

std::optional<qint64> fixedExpenseInteger(const Statement& statement, int column) {
    if (!fixedExpenseColumnHolds(statement, column, Statement::ColumnType::Integer)) return std::nullopt;
    return statement.columnInt64(column);
}

qint64 requiredFixedExpenseInteger(const Statement& statement, int column, const char* name) {
    const std::optional<qint64> value = fixedExpenseInteger(statement, column);
    if (!value) RowValues::typeError(QString::fromLatin1(name), "an integer");
    return *value;
}

// An absent value compares unequal to 1, so NULL, a missing column, 0 and 2 all read as false.
bool fixedExpenseFlag(const Statement& statement, int column) { return fixedExpenseInteger(statement, column) == 1; }

}  // namespace

FixedExpenseRowReader::FixedExpenseRowReader(const Statement& statement)
    : _id(fixedExpenseColumnIndex(statement, QLatin1StringView("id"))),
      _name(fixedExpenseColumnIndex(statement, QLatin1StringView("name"))),
      _amount(fixedExpenseColumnIndex(statement, QLatin1StringView("amount"))),
      _paymentDay(fixedExpenseColumnIndex(statement, QLatin1StringView("payment_day"))),
      _categoryId(fixedExpenseColumnIndex(statement, QLatin1StringView("category_id"))),
      _isActive(fixedExpenseColumnIndex(statement, QLatin1StringView("is_active"))),
      _lastRegisteredMonth(fixedExpenseColumnIndex(statement, QLatin1StringView("last_registered_month"))),
      _skippedMonths(fixedExpenseColumnIndex(statement, QLatin1StringView("skipped_months"))),
      _isExcludedFromBudget(fixedExpenseColumnIndex(statement, QLatin1StringView("is_excluded_from_budget"))),
      _createdAt(fixedExpenseColumnIndex(statement, QLatin1StringView("created_at"))) {}

FixedExpense FixedExpenseRowReader::read(const Statement& statement) const {
    // In fromMap's order, so that the first bad column is the one named.
    FixedExpense fixed;
    fixed.id = requiredFixedExpenseText(statement, _id, "id");
    fixed.name = requiredFixedExpenseText(statement, _name, "name");
    fixed.amount = requiredFixedExpenseInteger(statement, _amount, "amount");
    fixed.paymentDay = int(requiredFixedExpenseInteger(statement, _paymentDay, "payment_day"));
    fixed.categoryId = fixedExpenseText(statement, _categoryId);
    // Called for its check alone: fixedExpenseFlag would silently read a NULL or mistyped
    // is_active as false. The is_excluded_from_budget column below gets no such check and simply
    // falls back to false.
    requiredFixedExpenseInteger(statement, _isActive, "is_active");
    fixed.isActive = fixedExpenseFlag(statement, _isActive);
    fixed.lastRegisteredMonth = fixedExpenseInteger(statement, _lastRegisteredMonth);
    fixed.skippedMonths = FixedExpense::decodeSkippedMonths(fixedExpenseText(statement, _skippedMonths));
    fixed.isExcludedFromBudget = fixedExpenseFlag(statement, _isExcludedFromBudget);
    fixed.createdAt = requiredFixedExpenseInteger(statement, _createdAt, "created_at");
    return fixed;
}

}  // namespace quillet
