#include "features/income/data/income_ledger_move_journal.h"

#include "core/database/database.h"

namespace quillet {

void IncomeLedgerMoveJournal::ensureTable(Database& database) {
    database.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS income_ledger_move_journal ("
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "source_group_id TEXT, "
        "source_ref TEXT NOT NULL, "
        "target_group_id TEXT, "
        "target_cloud_id TEXT NOT NULL, "
        "stage TEXT NOT NULL, "
        "created_at INTEGER NOT NULL)"));
}

}  // namespace quillet
