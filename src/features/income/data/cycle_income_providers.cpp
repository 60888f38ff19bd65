/*
 * Loads the full incomes of a span through the repository's search, with one future per pair of
 * instants, and depends on both the data version and the repository.
 */
#include "features/income/data/cycle_income_providers.h"

#include "core/shell/shell_providers.h"
#include "core/time/calendar.h"
#include "features/income/data/income_repository_provider.h"
#include "features/income/domain/income_repository.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

const FutureFamilyProvider<QList<Income>, std::pair<QDateTime, QDateTime>> cycleIncomesProvider{
    [](Ref& ref, const std::pair<QDateTime, QDateTime>& span) -> QCoro::Task<QList<Income>> {
        // Watched only for its changes; without it the list would stay as first read.
        ref.watch(expenseDataVersionProvider);
        const Result<QList<Income>> incomes = ref.watch(incomeRepositoryProvider)
                                                  ->search(calendar::startOfDay(span.first.date()),
                                                           calendar::endOfDay(span.second.date()), std::nullopt, std::nullopt);
        // Stays empty when the search fails, so a caller cannot tell a failed read from a cycle
        // without incomes.
        QList<Income> found;
        if (incomes.isSuccess()) found = incomes.value();
        co_return found;
    },
    QStringLiteral("cycleIncomesProvider"), /*autoDispose=*/true};

}  // namespace quillet
