#pragma once

#include "features/income/domain/income_repository.h"
#include "platform/state/provider.h"

namespace quillet {

// The personal IncomeRepository. Until incomes are stored on this desktop it
// is one whose every save fails with a clear message, so that callers report
// the income as not saved instead of losing it.
extern const Provider<IncomeRepository> incomeRepositoryProvider;

}  // namespace quillet
