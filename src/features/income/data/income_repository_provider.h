#pragma once

#include "features/income/domain/income_repository.h"
#include "platform/state/provider.h"

namespace quillet {

// The personal IncomeRepository over the connection start-up opened and the
// push target ExpenseDatabase holds; kept while the container lives.
extern const Provider<IncomeRepository> incomeRepositoryProvider;

// Whether the user has any income that is not deleted; false when the
// incomes cannot be read. Read again after every change of the expense
// data version. Released when unwatched.
extern const FutureProvider<bool> hasAnyIncomeProvider;

}  // namespace quillet
