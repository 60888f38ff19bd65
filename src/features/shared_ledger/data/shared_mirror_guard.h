#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace quillet {

class Database;
class Row;

// Keeps one group's mirror rows from replacing another's. The unique
// `cloud_id` indexes of a few mirror tables span groups (stored files have
// them), while the backend keys rows by group and cloud id: an insert-or-
// replace of group B's row carrying a cloud id of group A would silently
// delete A's row. The row already held wins; the incoming one is skipped
// with one log line.
class SharedMirrorGuard {
public:
    // `shared_expenses`, `shared_incomes`, `shared_budget_history`,
    // `shared_category_budget_history`.
    static const QStringList& crossGroupTables();

    // False (and one log line) when a row of another group holds the cloud
    // id in the table; true for a null cloud id or a table not listed above.
    static bool admits(Database& database, const QString& table, const QString& groupId, const QVariant& cloudId);

    // The cloud ids among `cloudIds` that rows of other groups than `groupId`
    // hold in the table, each with the log line of `admits`: the guard of a
    // whole snapshot in one query. Empty for a table not listed above.
    static QSet<QString> heldByOtherGroups(Database& database, const QString& table, const QString& groupId,
                                           const QStringList& cloudIds);

    // The log line of a row skipped because `holder` holds its cloud id, for
    // a caller that found the holder in its own read.
    static void reportSkipped(const QString& table, const QString& cloudId, const QString& groupId, const QString& holder);

    // Insert-or-replace of the row (which names `group_id` and `cloud_id`)
    // unless another group holds its cloud id; returns whether it wrote.
    static bool replaceRow(Database& database, const QString& table, const Row& row);
};

}  // namespace quillet
