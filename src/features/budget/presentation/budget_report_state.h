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

#include <algorithm>
#include <optional>

namespace quillet {

// One period of a custom budget as the report shows it, whether completed
// or current.
struct CustomPeriodView {
    qint64 amount = 0;
    qint64 carryOver = 0;  // may be negative
    QStringList categoryIds;  // empty: every category
    QDateTime periodEnd;
    QDateTime periodStart;
    qint64 usedAmount = 0;

    qint64 effectiveAmount() const { return amount + carryOver; }
    // The period as a cycle, for the heatmap and the AI report.
    BudgetCycle asCycle() const {
        return BudgetCycle{periodStart, periodEnd, periodStart.toLocalTime().date().day(), false};
    }
};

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
    // The period at an index of the completed periods followed by the current one.
    std::optional<CustomPeriodView> customPeriodAt(int index) const {
        if (index >= 0 && index < customHistory.size()) {
            const CustomBudgetRolloverEntry& entry = customHistory[index];
            return CustomPeriodView{entry.amount,  entry.carriedIn,   entry.categoryIds,
                                    entry.periodEnd, entry.periodStart, entry.spent};
        }
        if (index >= 0 && customStatus)
            return CustomPeriodView{customStatus->amount,    customStatus->carryOver,   customStatus->categoryIds,
                                    customStatus->periodEnd, customStatus->periodStart, customStatus->usedAmount};
        return std::nullopt;
    }
    // The period viewed: the chosen index clamped into range, the last one by default.
    int viewedCustomPeriodIndex() const {
        const int last = customPeriodCount() - 1;
        return std::clamp(customPeriodIndex.value_or(last), 0, std::max(last, 0));
    }
    // The position of the shown cycle among the listed ones, -1 when unlisted.
    int currentCycleIndex() const {
        if (!cycle) return -1;
        for (int i = 0; i < cycles.size(); ++i)
            if (cycles[i].start == cycle->start) return i;
        return -1;
    }
};

}  // namespace quillet
