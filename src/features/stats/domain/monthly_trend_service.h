#pragma once

#include "base/result.h"
#include "features/budget/domain/budget_cycle.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/monthly_trend_entity.h"
#include "platform/state/provider.h"

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class LedgerStatsSource;
struct DaySpendingEntry;

// The budget-counted spending of each day of a cycle of any ledger and, for
// a comparison, of as many first days of the cycle before as have passed
// of this one. Each expense is rounded half away from zero; now comes from
// the clock; days are calendar days.
class MonthlyTrendService {
public:
    explicit MonthlyTrendService(std::shared_ptr<LedgerStatsSource> source);

    // A failed read of the cycle is returned; a comparison without a
    // previous cycle, or whose read fails, is empty.
    QCoro::Task<Result<MonthlyTrendEntity>> getMonthlyTrendForCycle(const BudgetCycle& cycle, bool includeComparison = true,
                                                                    std::optional<BudgetCycle> previousCycle = std::nullopt);

    // The same trend from rows read already: `rows` the cycle's, and
    // `previousRows` the previous cycle's (any of its days; those past the
    // compared ones are left out), each as the store's getDaySpending gives them.
    static MonthlyTrendEntity trendOfRows(const BudgetCycle& cycle, const QList<DaySpendingEntry>& rows,
                                          const BudgetCycle& previousCycle, const QList<DaySpendingEntry>& previousRows);

private:
    QCoro::Task<Result<MonthlyTrendEntity>> trendOf(BudgetCycle cycle, bool includeComparison,
                                                    std::optional<BudgetCycle> previousCycle);
    QCoro::Task<QList<DailyTrendData>> previousSamePeriod(int elapsedDays, BudgetCycle previous);

    std::shared_ptr<LedgerStatsSource> _source;
};

// Over the personal statistics source; kept for the application's life.
extern const Provider<MonthlyTrendService> monthlyTrendServiceProvider;
// The personal service for the personal ledger; for a shared one a service
// over its statistics source. Released when unwatched.
extern const FutureFamilyProvider<std::shared_ptr<MonthlyTrendService>, LedgerRef> ledgerMonthlyTrendServiceProvider;

}  // namespace quillet
