/*
 * Finds the mirror rows that a refreshed snapshot no longer holds and soft-deletes them. Both
 * finders share one SQL filter and then leave out the cloud ids in `kept` while stepping through
 * the rows. They only return row ids; the caller passes these to `hide`, which does not check the
 * filter again.
 */
#include "features/shared_ledger/data/mirror_row_hider.h"

#include "core/database/database.h"

#include <QStringList>

namespace quillet {

namespace {

// Writes one placeholder for each id, so 3 ids give `IN (?, ?, ?)` after the two for the stamp.
// The table name can't be a bound value and goes into the text as it is, so the caller must check
// it first.
QString hideStatementText(const QString& table, qsizetype ids) {
    QStringList marks;
    marks.reserve(ids);
    for (qsizetype i = 0; i < ids; ++i) marks << QStringLiteral("?");
    return QStringLiteral("UPDATE ") + table +
           QStringLiteral(" SET deleted_at = ?, updated_at = ?, is_dirty = 0, source_device = 'desktop' WHERE id IN (") +
           marks.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// The select of the window's live, clean rows with a cloud id; `values`
// receives its bound values.
QString candidateSelect(const QString& table, const QString& columns, const QString& groupId, std::optional<qint64> startMs,
                        std::optional<qint64> endMs, QVariantList& values) {
    Database::requireIdentifier(table);
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table +
                  QStringLiteral(" WHERE group_id = ? AND deleted_at IS NULL AND is_dirty = 0 AND cloud_id IS NOT NULL");
    values = {groupId};
    if (startMs) {
        // The window is half-open: a row dated exactly `startMs` is in it and one dated exactly
        // `endMs` is not, so adjoining windows share no row.
        sql += QStringLiteral(" AND date >= ?");
        values << *startMs;
    }
    if (endMs) {
        sql += QStringLiteral(" AND date < ?");
        values << *endMs;
    }
    return sql;
}

}  // namespace

QList<qint64> MirrorRowHider::vanishedRows(Database& database, const QString& table, const QString& groupId,
                                           std::optional<qint64> startMs, std::optional<qint64> endMs,
                                           const QSet<QString>& kept) {
    QVariantList values;
    const QString sql = candidateSelect(table, QStringLiteral("id, cloud_id"), groupId, startMs, endMs, values);
    CachedStatement statement = database.cached(sql);
    statement->bindAll(values);
    QList<qint64> vanished;
    while (statement->step()) {
        if (!kept.contains(statement->columnText(1))) vanished.append(statement->columnInt64(0));
    }
    return vanished;
}

QList<qint64> MirrorRowHider::vanishedRowsSlice(Database& database, const QString& table, const QString& groupId,
                                                std::optional<qint64> startMs, std::optional<qint64> endMs,
                                                const QSet<QString>& kept, std::optional<SliceCursor>& after, bool& done,
                                                int limit) {
    QVariantList values;
    QString sql = candidateSelect(table, QStringLiteral("id, cloud_id, date"), groupId, startMs, endMs, values);
    if (after) {
        // `date <= ?` lets the index seek to where the last slice stopped.
        sql += QStringLiteral(" AND date <= ? AND (date < ? OR id > ?)");
        // Rows run by falling date, then rising id: after a cursor at date 500, id 7 come the
        // higher ids of date 500 and then the earlier dates.
        values << after->date << after->date << after->id;
    }
    sql += QStringLiteral(" ORDER BY date DESC, id ASC LIMIT ?");
    values << limit;
    CachedStatement statement = database.cached(sql);
    statement->bindAll(values);
    QList<qint64> vanished;
    int read = 0;
    while (statement->step()) {
        ++read;
        // The cursor moves past kept rows too; otherwise a slice of kept rows only would be read
        // again on the next call.
        after = SliceCursor{statement->columnInt64(2), statement->columnInt64(0)};
        if (!kept.contains(statement->columnText(1))) vanished.append(statement->columnInt64(0));
    }
    // A full slice can't tell whether more rows follow, so when exactly `limit` rows were left,
    // one further call reads none and sets `done`.
    done = read < limit;
    return vanished;
}

void MirrorRowHider::hide(Database& database, const QString& table, const QList<qint64>& ids, const QString& stamp) {
    if (ids.isEmpty()) return;
    Database::requireIdentifier(table);
    database.transaction([&] {
        for (qsizetype from = 0; from < ids.size(); from += kIdsPerStatement) {
            // With 1200 ids the chunks are 500, 500 and 200, which takes two statement texts.
            const qsizetype count = std::min<qsizetype>(kIdsPerStatement, ids.size() - from);
            // Full chunks share one statement text, so it compiles once.
            CachedStatement statement = database.cached(hideStatementText(table, count));
            statement->bind(1, stamp);
            statement->bind(2, stamp);
            // Parameters count from 1 and the stamp takes the first two, so the ids start at 3.
            for (qsizetype i = 0; i < count; ++i) statement->bind(int(i) + 3, ids[from + i]);
            statement->execute();
        }
    });
}

}  // namespace quillet
