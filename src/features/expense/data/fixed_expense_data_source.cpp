/*
 * Reads and writes the fixed expense templates in the local database and hands each write to the
 * push target, if there is one. The getters differ only in the condition they give to read().
 * Writes go to the database first, so one that throws is never pushed.
 */
#include "features/expense/data/fixed_expense_data_source.h"

#include "core/database/database.h"
#include "core/database/statement.h"
#include "core/time/now_instant.h"
#include "data/row_push_target.h"

namespace quillet {

namespace {
const QString kTable = QStringLiteral("fixed_expenses");
}  // namespace

// `filter` is joined into the SQL as it stands, so it must be constant text; anything from a
// caller goes through `values` and its placeholders.
QList<FixedExpense> FixedExpenseDataSource::read(const QString& filter, const QVariantList& values) {
    // Read by column into the record, with no Row in between: the daily
    // limit reads the active templates on every refresh.
    CachedStatement statement = _context.openDatabase()->cached(QStringLiteral("SELECT ") + FixedExpense::selectList() +
                                                                QStringLiteral(" FROM fixed_expenses WHERE ") + filter);
    statement->bindAll(values);
    QList<FixedExpense> templates;
    while (statement->step()) templates.append(FixedExpense::fromStatement(*statement));
    return templates;
}

QList<FixedExpense> FixedExpenseDataSource::getActiveOnly() {
    return read(QStringLiteral("is_active = ? AND deleted_at IS NULL ORDER BY payment_day ASC"), {1});
}

QList<FixedExpense> FixedExpenseDataSource::getAll() {
    return read(QStringLiteral("deleted_at IS NULL ORDER BY created_at DESC"));
}

// The typeof test also keeps rows whose flag is NULL: false AND NULL is false, and NOT makes it
// true. A bare NOT (is_active = 1) would yield NULL and drop them from the list.
QList<FixedExpense> FixedExpenseDataSource::getInactiveOnly() {
    // A template is active only when the flag is the integer 1.
    return read(QStringLiteral("deleted_at IS NULL "
                               "AND NOT (typeof(is_active) = 'integer' AND is_active = 1) ORDER BY created_at DESC"));
}

std::optional<FixedExpense> FixedExpenseDataSource::getById(const QString& id) {
    const QList<FixedExpense> found = read(QStringLiteral("id = ? AND deleted_at IS NULL LIMIT 1"), {id});
    if (found.isEmpty()) return std::nullopt;
    return found.first();
}

// Both values are set after toMap(), so they replace whatever the record carried for them.
Row FixedExpenseDataSource::dirtyRow(const FixedExpense& fixedExpense) const {
    Row row = fixedExpense.toMap();
    row.set(QStringLiteral("updated_at"), nowInstant().toIso8601());
    row.set(QStringLiteral("is_dirty"), 1);
    return row;
}

int FixedExpenseDataSource::insert(const FixedExpense& fixedExpense) {
    const Row row = dirtyRow(fixedExpense);
    _context.openDatabase()->insert(kTable, row);
    if (RowPushTarget* target = _context.push()) target->pushRow(kTable, row);
    return 1;
}

int FixedExpenseDataSource::update(const FixedExpense& fixedExpense) {
    const Row row = dirtyRow(fixedExpense);
    const int changed =
        _context.openDatabase()->update(kTable, row, QStringLiteral("id = ? AND deleted_at IS NULL"), {fixedExpense.id});
    // The push follows the count: 1 sends the row just written, 0 sends nothing.
    if (changed > 0) {
        if (RowPushTarget* target = _context.push()) target->pushRow(kTable, row);
    }
    return changed;
}

// One `now` serves both columns, so the deletion time and the change time agree. On a second call
// the first deletion time stays, since the condition no longer matches, and the count is 0.
int FixedExpenseDataSource::remove(const QString& id) {
    const QString now = nowInstant().toIso8601();
    const int changed = _context.openDatabase()->execute(
        QStringLiteral("UPDATE fixed_expenses SET deleted_at = ?, updated_at = ?, is_dirty = 1 WHERE id = ? AND deleted_at IS NULL"),
        {now, now, id});
    if (RowPushTarget* target = _context.push()) target->pushDelete(kTable, id, std::nullopt);
    return changed;
}

}  // namespace quillet
