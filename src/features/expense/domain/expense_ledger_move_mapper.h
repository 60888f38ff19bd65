#pragma once

#include "core/time/instant.h"
#include "features/expense/domain/expense_ledger_move_fields.h"
#include "features/shared_ledger/domain/shared_expense.h"
#include "models/expense.h"

#include <optional>

namespace quillet {

// The target row of a move, built from the moved values. A moved expense
// arrives as a plain one: no fixed-expense link, no instalment, no AI
// suggestion and no upload marks.
class ExpenseLedgerMoveMapper {
public:
    static Expense toPersonal(const QString& targetCloudId, const ExpenseLedgerMoveFields& fields,
                              const std::optional<QString>& targetImagePath, const Instant& now);
    static SharedExpense toShared(const QString& targetCloudId, const QString& actorUserId, const ExpenseLedgerMoveFields& fields,
                                  const QString& targetGroupId, const std::optional<QString>& targetImagePath, const Instant& now);
};

}  // namespace quillet
