#pragma once

#include "core/database/row.h"
#include "features/shared_ledger/domain/shared_expense.h"

#include <QString>

#include <optional>

namespace quillet {

class Database;

// The local side of the shared expenses: the one upsert of a record into
// `shared_expenses` that reads and writes share, and the hiding of one row.
// Synchronous on the connection, inside the caller's transaction when there
// is one; statements come from the connection's cache, so a refresh of many
// rows compiles each text once. Database errors reach the caller.
class SharedExpenseMirror {
public:
    static const QString& table();

    // By local id within the group, else by the group's cloud id, else a new
    // row; the local id. None (one log line) when another group's row holds
    // the cloud id: the mirror keeps cloud ids unique across groups.
    static std::optional<qint64> upsert(Database& database, const SharedExpense& expense);
    // The live row of the group with that local id.
    static std::optional<Row> liveRow(Database& database, const QString& groupId, qint64 localId);
    // Soft-deletes the row with this local stamp.
    static void hideRow(Database& database, const QString& groupId, qint64 localId, const QString& stamp);
};

}  // namespace quillet
