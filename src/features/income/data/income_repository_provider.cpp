/*
 * Defines the income repository provider and a yes-or-no provider that watches it together with
 * the expense data version.
 */
#include "features/income/data/income_repository_provider.h"

#include "features/income/data/income_repository_impl.h"

#include "core/shell/shell_providers.h"

#include <qcoro/qcorotask.h>

namespace quillet {

const Provider<IncomeRepository> incomeRepositoryProvider{
    [](Ref&) { return std::make_shared<IncomeRepositoryImpl>(); }, QStringLiteral("incomeRepositoryProvider")};

const FutureProvider<bool> hasAnyIncomeProvider{
    [](Ref& ref) -> QCoro::Task<bool> {
        ref.watch(expenseDataVersionProvider);
        const Result<bool> found = ref.watch(incomeRepositoryProvider)->hasAny();
        const bool hasAny = found.isSuccess() && found.value();
        // Taking the answer as a parameter keeps it in the coroutine's own frame; a capture would
        // die with the temporary lambda.
        return [](bool answer) -> QCoro::Task<bool> { co_return answer; }(hasAny);
    },
    QStringLiteral("hasAnyIncomeProvider"), /*autoDispose=*/true};

}  // namespace quillet
