#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/budget/domain/category_budget_entity.h"
#include "features/budget/domain/custom_budget_entity.h"
#include "features/budget/domain/custom_budget_rollover_entry.h"
#include "features/budget/domain/custom_budget_status_entity.h"
#include "features/stats/domain/monthly_review_entity.h"
#include "models/category.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

namespace quillet {

// What the budget report shows: the main budget of one cycle, or one custom
// budget period by period. The loader fills it; the screen only reads it.
struct BudgetReportState {
    QList<BudgetCycle> cycles;  // oldest first
    std::optional<BudgetCycle> cycle;  // the one shown
    std::optional<QDateTime> requestedCycleStart;
    std::optional<QSet<QString>> includedCategoryIds;  // none: every category
    std::optional<MonthlyReviewEntity> review;
    std::optional<QList<CategoryBudgetEntity>> categoryBudgets;
    QHash<QString, Category> categoriesById;
    bool loading = true;
    std::optional<QString> error;

    std::optional<QString> selectedCustomBudgetId;  // none: the main budget
    QList<CustomBudgetEntity> customBudgets;
    QList<CustomBudgetRolloverEntry> customHistory;
    std::optional<CustomBudgetStatusEntity> customStatus;
    std::optional<int> customPeriodIndex;  // none: the latest period

    // The completed periods followed by the current one when there is one.
    int customPeriodCount() const { return int(customHistory.size()) + (customStatus ? 1 : 0); }
    // The position of the shown cycle among the listed ones, -1 when unlisted.
    int currentCycleIndex() const {
        if (!cycle) return -1;
        for (int i = 0; i < cycles.size(); ++i)
            if (cycles[i].start == cycle->start) return i;
        return -1;
    }
};

}  // namespace quillet
