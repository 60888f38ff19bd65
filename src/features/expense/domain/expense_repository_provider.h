#pragma once

#include "features/expense/domain/expense_repository.h"
#include "platform/state/provider.h"

#include <memory>

namespace quillet {

// The personal ExpenseRepository over the connection start-up opened, the
// push target ExpenseDatabase holds and the container's image upload; kept
// while the container lives.
// Bound in data/expense_repository_impl.cpp.
extern const Provider<ExpenseRepository> expenseRepositoryProvider;

// expenseRepositoryProvider, or none when it cannot be built (no ledger
// open): the budget services then count nothing spent instead of failing.
std::shared_ptr<ExpenseRepository> expenseRepositoryIfAvailable(Ref& ref);

}  // namespace quillet
