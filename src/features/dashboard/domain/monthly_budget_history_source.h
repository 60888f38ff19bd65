#pragma once

#include "features/dashboard/domain/monthly_budget_history.h"

#include <memory>
#include <optional>

namespace quillet {

// The archived months, as the month transition reads and writes them.
class MonthlyBudgetHistorySource {
public:
    virtual ~MonthlyBudgetHistorySource() = default;

    // The live row of that month, or none.
    virtual std::optional<MonthlyBudgetHistory> getByYearMonth(int year, int month) = 0;
    // Writes the month over any row of the same month; the new id.
    virtual qint64 save(const MonthlyBudgetHistory& history) = 0;
};

// The months in the local table. Bound in data/dashboard_providers.cpp.
std::shared_ptr<MonthlyBudgetHistorySource> localMonthlyBudgetHistorySource();

}  // namespace quillet
