#pragma once

#include <QDate>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class RowPushTarget;

// The amounts the category budgets had in the past, as the category budget
// service reads them.
class CategoryBudgetHistorySource {
public:
    virtual ~CategoryBudgetHistorySource() = default;

    // Category id -> the amount in force at the end of that local day (none:
    // cleared).
    virtual QCoro::Task<QMap<QString, std::optional<qint64>>> getBudgetsAtDate(QDate date) = 0;
    // The amounts in force at the end of the month's last day.
    virtual QCoro::Task<QMap<QString, std::optional<qint64>>> getBudgetsForMonth(int year, int month) = 0;
};

// The history in the local table, its writes handed to `pushTarget`.
// Bound in data/budget_providers.cpp.
std::shared_ptr<CategoryBudgetHistorySource> localCategoryBudgetHistorySource(RowPushTarget* pushTarget);

}  // namespace quillet
