#pragma once

#include <QString>
#include <QStringList>

namespace quillet {

class Database;

// The local mirror of the shared ledgers: fifteen tables in the personal
// ledger's file, created when missing every time the database opens, with
// the columns older files lack and their indexes. Every step is idempotent
// and none catches errors: a failure fails the opening of the database.
namespace SharedLedgerSchema {

void ensureLocalTables(Database& database);

// The fifteen mirror tables in the order they are created.
const QStringList& localTables();
// The ten tables whose rows belong to one group and are hidden or purged
// together with it (attachments, members, groups and the sync bookkeeping
// are not among them).
const QStringList& groupScopedTables();
// The `shared_expenses` block of core columns: each field's local column and
// type, joined by ",\n".
QString expenseCoreColumnSql();

}  // namespace SharedLedgerSchema

}  // namespace quillet
