#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/shared_ledger/domain/shared_expense.h"
#include "models/expense.h"

#include <optional>
#include <variant>

namespace quillet {

// Why an expense cannot move. The entry screens keep messages of their own
// for `conversion`, `notCreator` and `hasAttachments`; the policy never
// gives them.
enum class ExpenseLedgerMoveBlock { queueEdit, installment, fixedExpense, offline, ledgerUnavailable, conversion, notCreator, hasAttachments };

struct ExpenseLedgerMoveNoop {
    bool operator==(const ExpenseLedgerMoveNoop&) const = default;
};
struct ExpenseLedgerMoveAllowed {
    bool operator==(const ExpenseLedgerMoveAllowed&) const = default;
};
struct ExpenseLedgerMoveBlocked {
    ExpenseLedgerMoveBlock block;
    bool operator==(const ExpenseLedgerMoveBlocked&) const = default;
};
using ExpenseLedgerMoveVerdict = std::variant<ExpenseLedgerMoveNoop, ExpenseLedgerMoveAllowed, ExpenseLedgerMoveBlocked>;

// Whether the expense an entry screen shows may move to another ledger. The
// screens ask once without a real target (only the blocks that do not
// depend on it matter then) and again with it when the user confirms.
class ExpenseLedgerMovePolicy {
public:
    struct Input {
        bool formHasInstallment = false;  // more than one month chosen
        bool isOnline = true;
        std::optional<Expense> storedExpense;  // the personal expense edited
        bool isQueueEdit = false;              // an item of the receipt batch queue
        LedgerRef source;
        LedgerRef target;
        std::optional<SharedExpense> sharedOriginal;  // the shared expense edited
        bool targetAvailable = true;
    };

    static ExpenseLedgerMoveVerdict evaluate(const Input& input);
};

}  // namespace quillet
