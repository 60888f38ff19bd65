#pragma once

#include "base/result.h"
#include "features/budget/domain/category_budget_service.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/category_analysis_entity.h"
#include "features/stats/domain/date_range_helper.h"
#include "features/stats/domain/stats_date_range.h"
#include "platform/state/provider.h"

#include <QHash>

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BudgetRepository;
class LedgerStatsSource;

// Where the spending of a period went, per category, for any ledger. Only
// the personal ledger has budgets: its service carries the budget repository
// (cycles for this and last month) and the category budgets (each item's
// budget use, over one calendar month).
class CategoryAnalysisService {
public:
    explicit CategoryAnalysisService(std::shared_ptr<LedgerStatsSource> source,
                                     std::shared_ptr<BudgetRepository> budgets = nullptr,
                                     std::shared_ptr<CategoryBudgetService> categoryBudgets = nullptr);

    // Each expense rounded half away from zero before it is added; the
    // categories largest first, ties in the order first met.
    QCoro::Task<Result<CategoryAnalysisEntity>> getAnalysis(std::optional<StatsDateRange> customRange,
                                                            stats::PeriodFilter filter, bool excludeBudgetExcluded = false,
                                                            bool includeBudgetInfo = true);
    // One entry per calendar day of the range, oldest first, days without
    // spending at 0; each expense of the category (budget-excluded ones
    // too) truncated toward zero.
    QCoro::Task<Result<QList<DailyAmount>>> getCategoryDailyTrend(QString categoryId, StatsDateRange range);

private:
    struct BudgetInfo {
        qint64 budgetAmount = 0;
        double usageRate = 0.0;
    };
    Result<StatsDateRange> resolveRange(stats::PeriodFilter filter, const std::optional<StatsDateRange>& customRange) const;
    QCoro::Task<QHash<QString, BudgetInfo>> budgetInfo(int year, int month, CategoryBudgetService::KnownSpending rangeSpending);

    std::shared_ptr<LedgerStatsSource> _source;
    std::shared_ptr<BudgetRepository> _budgets;
    std::shared_ptr<CategoryBudgetService> _categoryBudgets;
    DateRangeHelper _ranges;
};

// The personal ledger's analysis, with budgets; kept for the application's
// life and rebuilt when a store or the category list changes.
extern const FutureProvider<std::shared_ptr<CategoryAnalysisService>> categoryAnalysisServiceFutureProvider;
// The personal service for the personal ledger; for a shared one a service
// over its statistics source, without budgets. Released when unwatched.
extern const FutureFamilyProvider<std::shared_ptr<CategoryAnalysisService>, LedgerRef> ledgerCategoryAnalysisServiceProvider;

}  // namespace quillet
