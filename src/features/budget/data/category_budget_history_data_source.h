#pragma once

#include "features/budget/data/category_budget_history_entity.h"
#include "features/budget/domain/category_budget_history_source.h"

#include <QDate>
#include <QDateTime>
#include <QMap>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class RowPushTarget;

// The history of category budgets in `category_budget_history`, over the
// shared connection of DatabaseHelper.
class CategoryBudgetHistoryDataSource : public CategoryBudgetHistorySource {
public:
    explicit CategoryBudgetHistoryDataSource(RowPushTarget* pushTarget) : _pushTarget(pushTarget) {}

    // Inserts the row stamped `updated_at` and dirty, hands it with its new
    // id to the push target (which pushes without being awaited) and returns
    // the id. Database errors reach
    // the caller.
    QCoro::Task<qint64> save(CategoryBudgetHistoryEntity entity);

    // Category id -> the amount in force at the end of that local day (none:
    // cleared). Of several rows at the latest time the one with the highest
    // id decides: start-up re-dates every row to one instant.
    QCoro::Task<QMap<QString, std::optional<qint64>>> getBudgetsAtDate(QDate date) override;
    // The amounts in force at the end of the month's last day.
    QCoro::Task<QMap<QString, std::optional<qint64>>> getBudgetsForMonth(int year, int month) override;

    // Whether any row is not soft-deleted.
    QCoro::Task<bool> hasAnyHistory();
    // The oldest `created_at` of the rows not soft-deleted; none without such
    // a row or when it cannot be read as a time.
    QCoro::Task<std::optional<QDateTime>> getOldestHistoryDate();
    // Re-dates every row, soft-deleted ones included; the number changed.
    QCoro::Task<int> updateAllDatesTo(QDateTime date);

private:
    RowPushTarget* _pushTarget;
};

}  // namespace quillet
