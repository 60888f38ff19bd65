#pragma once

#include "base/result.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/category_analysis_entity.h"
#include "features/stats/domain/stats_date_range.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ProviderContainer;

// A ledger's expenses of a span by category, as a custom period: budget
// excluded expenses left out, no budget figures. A thrown error comes back
// as a failure.
QCoro::Task<Result<CategoryAnalysisEntity>> loadRangeCategoryAnalysis(ProviderContainer& container, LedgerRef ledger,
                                                                      StatsDateRange range);

}  // namespace quillet
