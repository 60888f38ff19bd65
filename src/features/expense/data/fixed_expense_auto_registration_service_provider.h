#pragma once

#include "features/expense/domain/fixed_expense_auto_registration_service.h"
#include "platform/state/provider.h"

namespace quillet {

// One service per container over fixedExpenseRepositoryProvider and the
// expense repository (rebuilt when either changes), with the preferences
// store for the deactivation markers when start-up installed one.
extern const Provider<FixedExpenseAutoRegistrationService> fixedExpenseAutoRegistrationServiceProvider;

}  // namespace quillet
