#pragma once

#include "features/income/domain/income_repository.h"
#include "platform/state/provider.h"

namespace quillet {

// The personal IncomeRepository: it reads the local incomes; until incomes
// are stored on this desktop every save fails with a clear message.
extern const Provider<IncomeRepository> incomeRepositoryProvider;

// Whether the user has any income that is not deleted; false when the
// incomes cannot be read. Read again after every change of the expense
// data version.
extern const FutureProvider<bool> hasAnyIncomeProvider;

}  // namespace quillet
