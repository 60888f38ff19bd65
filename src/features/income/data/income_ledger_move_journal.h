#pragma once

namespace quillet {

class Database;

// The recovery journal of moving an income between ledgers.
class IncomeLedgerMoveJournal {
public:
    // Creates `income_ledger_move_journal` when missing; errors reach the caller.
    static void ensureTable(Database& database);
};

}  // namespace quillet
