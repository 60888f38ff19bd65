#include "features/income/data/cycle_income_providers.h"

#include "core/shell/shell_providers.h"
#include "core/time/calendar.h"
#include "features/income/data/income_repository_provider.h"
#include "features/income/domain/income_repository.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// Every date an income may carry.
const QDateTime kEarliest = QDate(2000, 1, 1).startOfDay();
const QDateTime kLatest = QDate(2200, 1, 1).startOfDay();

}  // namespace

const FutureProvider<bool> hasAnyIncomeProvider{
    [](Ref& ref) -> QCoro::Task<bool> {
        ref.watch(expenseDataVersionProvider);
        const Result<QList<Income>> incomes =
            ref.watch(incomeRepositoryProvider)->search(kEarliest, kLatest, std::nullopt, std::nullopt);
        const bool any = incomes.isSuccess() && !incomes.value().isEmpty();
        co_return any;
    },
    QStringLiteral("hasAnyIncomeProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<QList<Income>, std::pair<QDateTime, QDateTime>> cycleIncomesProvider{
    [](Ref& ref, const std::pair<QDateTime, QDateTime>& span) -> QCoro::Task<QList<Income>> {
        ref.watch(expenseDataVersionProvider);
        const Result<QList<Income>> incomes = ref.watch(incomeRepositoryProvider)
                                                  ->search(calendar::startOfDay(span.first.date()),
                                                           calendar::endOfDay(span.second.date()), std::nullopt, std::nullopt);
        QList<Income> found;
        if (incomes.isSuccess()) found = incomes.value();
        co_return found;
    },
    QStringLiteral("cycleIncomesProvider"), /*autoDispose=*/true};

}  // namespace quillet
