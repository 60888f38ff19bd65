#pragma once

#include "features/dashboard/domain/monthly_budget_history.h"
#include "features/dashboard/domain/monthly_budget_history_source.h"

#include <optional>

namespace quillet {

// The archived months in `monthly_budget_history`, on the connection
// start-up opened. Synchronous; database errors reach the caller.
class MonthlyBudgetHistoryDataSource : public MonthlyBudgetHistorySource {
public:
    // The live row of that month, or none.
    std::optional<MonthlyBudgetHistory> getByYearMonth(int year, int month) override;
    // Writes the month over any row of the same month (a soft-deleted one
    // too), keeping that row's `cloud_id` so the backend sees the same month;
    // the row is stamped, dirty and handed to the push target. The new id.
    qint64 save(const MonthlyBudgetHistory& history) override;
};

}  // namespace quillet
