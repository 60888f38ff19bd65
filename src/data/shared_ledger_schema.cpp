#include "data/shared_ledger_schema.h"

#include "core/database/database.h"

namespace quillet::SharedLedgerSchema {

void ensureLocalTables(Database& database) {
    // A shared ledger's methods carry no spending target.
    database.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS shared_payment_methods ("
        "id TEXT NOT NULL, "
        "group_id TEXT NOT NULL, "
        "name TEXT NOT NULL, "
        "type TEXT NOT NULL DEFAULT 'card', "
        "aliases TEXT, "
        "sort_order INTEGER NOT NULL DEFAULT 0, "
        "cloud_id TEXT, "
        "is_dirty INTEGER NOT NULL DEFAULT 0, "
        "deleted_at TEXT, "
        "source_device TEXT DEFAULT 'mobile', "
        "created_at TEXT, "
        "updated_at TEXT, "
        "PRIMARY KEY (group_id, id))"));
}

}  // namespace quillet::SharedLedgerSchema
