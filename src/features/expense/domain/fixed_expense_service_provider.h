#pragma once

#include "features/expense/domain/fixed_expense_service.h"
#include "platform/state/provider.h"

namespace quillet {

// The service over fixedExpenseRepositoryProvider and, when it can be built,
// the expense repository; rebuilt when either changes.
extern const Provider<FixedExpenseService> fixedExpenseServiceProvider;

}  // namespace quillet
