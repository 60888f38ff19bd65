#include "features/budget/presentation/budget_heatmap_days.h"

#include <QHash>

#include <algorithm>

namespace quillet {

QList<DailyTrendData> budgetHeatmapDays(const BudgetCycle& cycle, const QList<CustomBudgetDailySpend>& dailySpends) {
    const QDate first = cycle.start.toLocalTime().date();
    const qint64 days = std::max<qint64>(first.daysTo(cycle.end.toLocalTime().date()) + 1, 0);
    QHash<QDate, qint64> spent;
    for (const CustomBudgetDailySpend& spend : dailySpends) spent[spend.date.toLocalTime().date()] += spend.amount;
    QList<DailyTrendData> result;
    result.reserve(days);
    for (qint64 index = 0; index < days; ++index) {
        const QDate day = first.addDays(index);
        result.append({day.startOfDay(), spent.value(day, 0)});
    }
    return result;
}

}  // namespace quillet
