/*
 * Keeps one list per pair of instants: the span is widened to whole days, read through the
 * repository, and a failed read becomes an empty list.
 */
#include "features/income/data/cycle_income_amounts_provider.h"

#include "core/shell/shell_providers.h"
#include "core/time/calendar.h"
#include "features/income/data/income_repository_provider.h"
#include "features/income/domain/income_repository.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

const FutureFamilyProvider<QList<Income>, std::pair<QDateTime, QDateTime>> cycleIncomeAmountsProvider{
    [](Ref& ref, const std::pair<QDateTime, QDateTime>& span) -> QCoro::Task<QList<Income>> {
        // The value itself is not used; watching it is what makes the query run again.
        ref.watch(expenseDataVersionProvider);
        // The times of day are ignored: 10 March 15:00 to 9 April 08:00 reads from the start of 10
        // March to the end of 9 April.
        const Result<QList<Income>> incomes = ref.watch(incomeRepositoryProvider)
                                                  ->getAmountsByDateRange(calendar::startOfDay(span.first.date()),
                                                                          calendar::endOfDay(span.second.date()));
        co_return incomes.valueOr({});
    },
    QStringLiteral("cycleIncomeAmountsProvider"), /*autoDispose=*/true};

}  // namespace quillet
