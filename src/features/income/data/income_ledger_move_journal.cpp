#include "features/income/data/income_ledger_move_journal.h"

#include "core/database/database.h"
#include "data/ledger_move_journal_tables.h"

namespace quillet {

void IncomeLedgerMoveJournal::ensureTable(Database& database) {
    ensureIncomeLedgerMoveJournalTable(database);
}

}  // namespace quillet
