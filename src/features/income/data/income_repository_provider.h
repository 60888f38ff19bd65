#pragma once

#include "features/income/domain/income_repository.h"
#include "platform/state/provider.h"

namespace quillet {

// The personal IncomeRepository: it reads the local incomes; until incomes
// are stored on this desktop every save fails with a clear message.
extern const Provider<IncomeRepository> incomeRepositoryProvider;

}  // namespace quillet
