#pragma once

namespace quillet {

class Database;

// The tables of the ledger-move journals. They belong to the schema, so every
// open creates them; the journals of the expense and income stores write them.
void ensureExpenseLedgerMoveJournalTable(Database& database);
void ensureIncomeLedgerMoveJournalTable(Database& database);

}  // namespace quillet
