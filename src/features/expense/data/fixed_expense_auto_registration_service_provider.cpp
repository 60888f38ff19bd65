/*
 * Builds the automatic registration service from the two watched repositories and the container's
 * preferences.
 */
#include "features/expense/data/fixed_expense_auto_registration_service_provider.h"

#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/data/fixed_expense_repository_impl.h"
#include "features/sync/data/sync_providers.h"
#include "platform/state/provider_container.h"

namespace quillet {

const Provider<FixedExpenseAutoRegistrationService> fixedExpenseAutoRegistrationServiceProvider{
    [](Ref& ref) {
        // The repositories are watched, so a change in either builds a new service; the
        // preferences are looked up once per build and do not trigger one.
        return std::make_shared<FixedExpenseAutoRegistrationService>(
            ref.watch(fixedExpenseRepositoryProvider), ref.watch(expenseRepositoryProvider), sharedPreferencesOrNone(ref.container()));
    },
    QStringLiteral("fixedExpenseAutoRegistrationServiceProvider")};

}  // namespace quillet
