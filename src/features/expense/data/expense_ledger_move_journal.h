#pragma once

namespace quillet {

class Database;

// The recovery journal of moving an expense between ledgers.
class ExpenseLedgerMoveJournal {
public:
    // Creates `ledger_move_journal` when missing; errors reach the caller.
    static void ensureTable(Database& database);
};

}  // namespace quillet
