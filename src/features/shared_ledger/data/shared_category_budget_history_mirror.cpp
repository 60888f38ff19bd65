#include "features/shared_ledger/data/shared_category_budget_history_mirror.h"

#include "base/json.h"
#include "core/database/database.h"
#include "core/time/now_instant.h"
#include "features/shared_ledger/data/shared_mirror_guard.h"

#include <QHash>
#include <QSet>

namespace quillet {

namespace {

const QString kCategoryBudgetHistoryTable = QStringLiteral("shared_category_budget_history");

using Values = SharedCategoryBudgetHistoryValues;
using ColumnType = Statement::ColumnType;

// Whether a stored column holds the text a replace would write: values
// compare as text, and a null never matches a value. ASCII text (the times,
// ids and amounts) is compared without decoding it first.
bool storedHistoryTextIs(Statement& stored, int column, const QString& written) {
    switch (stored.columnType(column)) {
    case ColumnType::Null:
        return false;
    case ColumnType::Text: {
        const QByteArrayView utf8 = stored.columnUtf8(column);
        for (const char c : utf8)
            if (uchar(c) >= 0x80) return stored.columnText(column) == written;
        return written == QLatin1String(utf8.data(), utf8.size());
    }
    default:
        return stored.column(column).toString() == written;
    }
}

bool storedHistoryNumberIs(Statement& stored, int column, std::optional<qint64> written) {
    const ColumnType type = stored.columnType(column);
    if (type == ColumnType::Null || !written) return type == ColumnType::Null && !written;
    if (type == ColumnType::Integer) return stored.columnInt64(column) == *written;
    return storedHistoryTextIs(stored, column, QString::number(*written));
}

// The stored row, in the columns of Values::mirrorColumns(), against what a
// replace of `values` would write.
bool storedHistoryRowIs(Statement& stored, const Values& values) {
    const std::optional<QString>& deleted = values.deletedAt;
    return storedHistoryTextIs(stored, 0, values.groupId) && storedHistoryTextIs(stored, 1, values.categoryId) &&
           storedHistoryNumberIs(stored, 2, values.amount) && storedHistoryTextIs(stored, 3, values.cloudId) &&
           storedHistoryNumberIs(stored, 4, 0) &&
           (deleted ? storedHistoryTextIs(stored, 5, *deleted) : stored.columnType(5) == ColumnType::Null) &&
           storedHistoryTextIs(stored, 6, values.sourceDevice) && storedHistoryTextIs(stored, 7, values.createdAt) &&
           storedHistoryTextIs(stored, 8, values.updatedAt);
}

// The guard's rule: a holder of its own group, not null, not the row's.
bool heldByAnotherGroup(const QString& group, const QVariant& holder) {
    return !group.isNull() && !holder.isNull() && holder.toString() != group;
}

// A cloud id this pass wrote: what the mirror held of it before, and what
// was written last (a cloud id repeated later compares with that).
struct WrittenHistory {
    bool held = false;
    QVariant holder;
    Values last;
};

// What the mirror held before the write of the row that first carries a
// cloud id in the snapshot, when a row of the snapshot's group holds it.
struct HeldHistory {
    bool held = false;
    bool same = false;
    QVariant holder;
};

// One walk over the group's keyed mirror rows, matched to the snapshot rows
// that first carry their cloud ids. The cloud id is unique across groups,
// so a cloud id found here is held by no other row.
std::vector<HeldHistory> heldByTheGroup(Database& db, const QString& groupId, const std::vector<Values>& snapshot) {
    std::vector<HeldHistory> held(snapshot.size());
    QHash<QString, qsizetype> firstWith;
    firstWith.reserve(qsizetype(snapshot.size()));
    for (qsizetype i = 0; i < qsizetype(snapshot.size()); ++i) {
        const QString& cloudId = snapshot[size_t(i)].cloudId;
        if (!cloudId.isNull() && !firstWith.contains(cloudId)) firstWith.insert(cloudId, i);
    }
    CachedStatement rows = db.cached(QStringLiteral("SELECT ") + Values::mirrorColumns().join(QStringLiteral(", ")) +
                                     QStringLiteral(" FROM ") + kCategoryBudgetHistoryTable +
                                     QStringLiteral(" WHERE group_id = ? AND cloud_id IS NOT NULL"));
    rows->bind(1, groupId);
    while (rows->step()) {
        if (rows->columnType(3) != ColumnType::Text) continue;  // a cloud id is text, as the lookup binds it
        const auto first = firstWith.constFind(rows->columnText(3));
        if (first == firstWith.cend()) continue;
        HeldHistory& found = held[size_t(*first)];
        found.held = true;
        found.holder = rows->column(0);
        found.same = storedHistoryRowIs(*rows, snapshot[size_t(*first)]);
    }
    rows->reset();
    return held;
}

}  // namespace

// The group's rows are matched in one walk; a cloud id the group does not
// hold (a new row, or one another group holds) is looked up by itself. A
// replace only where the stored row differs.
void SharedCategoryBudgetHistoryMirror::upsert(Database& db, const QString& groupId, const std::vector<Values>& snapshot) {
    if (snapshot.empty()) return;
    const QStringList& columns = Values::mirrorColumns();
    const std::vector<HeldHistory> heldBefore = heldByTheGroup(db, groupId, snapshot);
    CachedStatement lookup = db.cached(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                                       QStringLiteral(" FROM ") + kCategoryBudgetHistoryTable +
                                       QStringLiteral(" WHERE cloud_id = ?"));
    CachedStatement replace = db.insertStatement(kCategoryBudgetHistoryTable, columns, Database::ConflictAction::Replace);
    QHash<QString, WrittenHistory> written;
    QSet<QString> reported;
    for (size_t i = 0; i < snapshot.size(); ++i) {
        const Values& values = snapshot[i];
        const QString& cloudId = values.cloudId;
        if (!cloudId.isNull()) {
            bool held = false;
            QVariant holder;
            bool same = false;
            const auto again = written.constFind(cloudId);
            if (again != written.cend()) {
                held = again->held;
                holder = again->holder;
                same = again->last == values;
            } else if (heldBefore[i].held) {
                held = true;
                holder = heldBefore[i].holder;
                same = heldBefore[i].same;
            } else {
                lookup->bind(1, cloudId);
                held = lookup->step();
                if (held) {
                    holder = lookup->column(0);
                    same = storedHistoryRowIs(*lookup, values);
                }
                lookup->reset();
            }
            if (held && heldByAnotherGroup(values.groupId, holder)) {
                const QString pair = cloudId + QLatin1Char('\n') + values.groupId;
                if (!reported.contains(pair)) {
                    reported.insert(pair);
                    SharedMirrorGuard::reportSkipped(kCategoryBudgetHistoryTable, cloudId, values.groupId,
                                                     holder.toString());
                }
                continue;
            }
            if (same) continue;
            if (again == written.cend()) written.insert(cloudId, WrittenHistory{held, holder, values});
            else written[cloudId].last = values;
        }
        replace->bindAll(values.mirrorRow().values());
        replace->execute();
        replace->reset();
    }
}

void SharedCategoryBudgetHistoryMirror::hideMissing(Database& db, const QString& groupId, const Instant& dayEnd,
                                                    const std::vector<Values>& snapshot) {
    QSet<QString> kept;
    for (const Values& values : snapshot)
        if (!values.deletedAt && !values.cloudId.isEmpty()) kept.insert(values.cloudId);
    const QString stamp = nowInstant().toIso8601();
    const QString before = dayEnd.toLocal().toIso8601();
    const QString hide = QStringLiteral(
        "UPDATE shared_category_budget_history SET deleted_at = ?, updated_at = ?, is_dirty = 0, "
        "source_device = 'desktop' WHERE group_id = ? AND created_at <= ? AND deleted_at IS NULL AND is_dirty = 0");
    if (kept.isEmpty()) {
        db.execute(hide, {stamp, stamp, groupId, before});
        return;
    }
    // The vanished rows are found here, not by a NOT IN over every kept id
    // (SQLite parsed the list and built an index of it on each read). A row
    // without a cloud id is never among them, as NOT IN left it; it is
    // skipped here, not in the SQL, which would walk the partial cloud id
    // index and look each row up.
    Json vanished = Json::array();
    CachedStatement live = db.cached(QStringLiteral(
        "SELECT id, cloud_id FROM shared_category_budget_history WHERE group_id = ? AND created_at <= ? "
        "AND deleted_at IS NULL AND is_dirty = 0"));
    live->bindAll({groupId, before});
    while (live->step())
        if (live->columnType(1) != ColumnType::Null && !kept.contains(live->columnText(1)))
            vanished.push_back(live->columnInt64(0));
    live->reset();
    if (vanished.empty()) return;
    db.execute(hide + QStringLiteral(" AND id IN (SELECT value FROM json_each(?))"),
               {stamp, stamp, groupId, before, fromStd(vanished.dump())});
}

}  // namespace quillet
