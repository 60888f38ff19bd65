/*
 * Stores shared expense records in `shared_expenses` and reads or hides single rows of it. The SQL
 * texts are built once from the column list of a default record, and values are bound purely by
 * position, so a record's local map must list its columns in that same order. A write first looks
 * for the row the record belongs to and updates it in place; an insert comes last, after the
 * cross-group check of the cloud id. No transaction is opened here, so callers that write many
 * rows wrap the calls themselves.
 */
#include "features/shared_ledger/data/shared_expense_mirror.h"

#include "core/database/database.h"
#include "features/shared_ledger/data/shared_mirror_guard.h"

#include <QStringList>

namespace quillet {

namespace {

// Every column of a local row but `id`, in the row's order.
const QStringList& mirrorColumns() {
    static const QStringList columns = SharedExpense().toLocalMap().columns();
    return columns;
}

// With columns a and b the text is "UPDATE shared_expenses SET a = ?, b = ? WHERE id = ?": the
// id's marker follows the columns, at position 3.
const QString& updateByIdSql() {
    static const QString sql = []() -> QString {
        QStringList sets;
        for (const QString& column : mirrorColumns()) sets << column + QStringLiteral(" = ?");
        return QStringLiteral("UPDATE shared_expenses SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = ?");
    }();
    return sql;
}

const QString& insertSql(bool withId) {
    static const auto build = [](bool id) -> QString {
        QStringList columns = mirrorColumns();
        if (id) columns.prepend(QStringLiteral("id"));
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
        // Replace: a stale row holding the cloud id of this group's row is
        // taken over (cross-group holders are refused before).
        return QStringLiteral("INSERT OR REPLACE INTO shared_expenses (") + columns.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    };
    static const QString plain = build(false);
    static const QString keyed = build(true);
    return withId ? keyed : plain;
}

// An `id` column is passed over without using up a marker. From firstIndex 1, the columns id, a, b
// bind a at 1 and b at 2, which matches texts built from mirrorColumns().
void bindRowWithoutId(Statement& statement, const Row& row, int firstIndex) {
    const QStringList& columns = row.columns();
    const QList<QVariant>& values = row.values();
    int index = firstIndex;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i] == QLatin1String("id")) continue;
        statement.bind(index++, values[i]);
    }
}

void updateById(Database& database, const Row& row, qint64 id) {
    CachedStatement statement = database.cached(updateByIdSql());
    bindRowWithoutId(*statement, row, 1);
    statement->bind(int(mirrorColumns().size()) + 1, id);
    statement->execute();
}

std::optional<qint64> idWhere(Database& database, const QString& sql, const QVariantList& values) {
    CachedStatement statement = database.cached(sql);
    statement->bindAll(values);
    if (!statement->step()) return std::nullopt;
    return statement->columnInt64(0);
}

}  // namespace

const QString& SharedExpenseMirror::table() {
    static const QString name = QStringLiteral("shared_expenses");
    return name;
}

std::optional<qint64> SharedExpenseMirror::upsert(Database& database, const SharedExpense& expense) {
    const Row row = expense.toLocalMap();
    // The lookup includes the group, so a local id that belongs to another group finds nothing
    // here and the record goes on to the cloud id match.
    if (expense.id &&
        idWhere(database, QStringLiteral("SELECT id FROM shared_expenses WHERE group_id = ? AND id = ? LIMIT 1"),
                {expense.groupId, *expense.id})) {
        updateById(database, row, *expense.id);
        return expense.id;
    }
    const bool hasCloudId = expense.cloudId && !expense.cloudId->isEmpty();
    if (hasCloudId) {
        if (const std::optional<qint64> existing = idWhere(
                database, QStringLiteral("SELECT id FROM shared_expenses WHERE group_id = ? AND cloud_id = ? LIMIT 1"),
                {expense.groupId, *expense.cloudId})) {
            // The found row keeps its own local id even when the record carries a different one,
            // because the update never sets `id`.
            updateById(database, row, *existing);
            return existing;
        }
        if (!SharedMirrorGuard::admits(database, table(), expense.groupId, *expense.cloudId)) return std::nullopt;
    }
    // A local id that another group's row holds is not this record's: the
    // row gets a new one rather than replacing that row.
    const bool keepId = expense.id && !idWhere(database, QStringLiteral("SELECT id FROM shared_expenses WHERE id = ? LIMIT 1"),
                                                {*expense.id});
    CachedStatement statement = database.cached(insertSql(keepId));
    int index = 1;
    // The keyed text names `id` first, so its value takes marker 1 and the other columns start at
    // 2; without it they start at 1.
    if (keepId) statement->bind(index++, *expense.id);
    bindRowWithoutId(*statement, row, index);
    statement->execute();
    return database.lastInsertRowId();
}

std::optional<Row> SharedExpenseMirror::liveRow(Database& database, const QString& groupId, qint64 localId) {
    return database.queryFirst(
        QStringLiteral("SELECT * FROM shared_expenses WHERE group_id = ? AND id = ? AND deleted_at IS NULL LIMIT 1"),
        {groupId, localId});
}

// One stamp fills both deleted_at and updated_at, and is_dirty is cleared. There is no check that
// the row is live: a row already deleted gets the new stamp, and an unknown id changes nothing.
void SharedExpenseMirror::hideRow(Database& database, const QString& groupId, qint64 localId, const QString& stamp) {
    database.execute(QStringLiteral("UPDATE shared_expenses SET deleted_at = ?, updated_at = ?, is_dirty = 0, "
                                    "source_device = 'desktop' WHERE group_id = ? AND id = ?"),
                     {stamp, stamp, groupId, localId});
}

}  // namespace quillet
