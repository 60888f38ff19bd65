/*
 * Creates the two journal tables for moving expenses and incomes between ledgers, leaving existing
 * ones untouched.
 */
#include "data/ledger_move_journal_tables.h"

#include "core/database/database.h"

namespace quillet {

// The source is an integer local id. Both group ids may be NULL, but a row needs its
// target_cloud_id and stage from the start.
void ensureExpenseLedgerMoveJournalTable(Database& database) {
    database.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ledger_move_journal ("
        "id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "source_group_id TEXT, "
        "source_local_id INTEGER NOT NULL, "
        "target_group_id TEXT, "
        "target_cloud_id TEXT NOT NULL, "
        "stage TEXT NOT NULL, "
        "created_at INTEGER NOT NULL)"));
}

// Differs from the expense journal in its source_ref, which is text because income ids are text.
void ensureIncomeLedgerMoveJournalTable(Database& database) {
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
