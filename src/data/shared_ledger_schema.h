#pragma once

namespace quillet {

class Database;

// The local mirror tables of shared ledgers, created when missing every time
// the database opens. Features of the shared ledgers add their tables here.
namespace SharedLedgerSchema {

void ensureLocalTables(Database& database);

}  // namespace SharedLedgerSchema

}  // namespace quillet
