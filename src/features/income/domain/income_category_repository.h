#pragma once

#include "base/result.h"
#include "models/income_category.h"

#include <QList>
#include <QString>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The personal ledger's income categories. Never throws: failures carry the
// operation's English prefix followed by the error.
class IncomeCategoryRepository {
public:
    virtual ~IncomeCategoryRepository() = default;

    // The live categories by sort order. "Failed to load income categories: ".
    virtual QCoro::Task<Result<QList<IncomeCategory>>> getAll() = 0;
    // The category, deleted or not; none for an unknown id. "Failed to load
    // income categories: ".
    virtual QCoro::Task<Result<std::optional<IncomeCategory>>> getById(QString id) = 0;
    // Stores it after the live ones (its own sort order is ignored), under a
    // new UUID when it has no id; the id. "Failed to add income category: ".
    virtual QCoro::Task<Result<QString>> add(IncomeCategory category) = 0;
    // Writes the category's fields; a deleted or unknown one stays as it is.
    // "Failed to update income category: ".
    virtual QCoro::Task<Result<void>> rename(IncomeCategory category) = 0;
    // Incomes keep the deleted category's id. "Failed to delete income category: ".
    virtual QCoro::Task<Result<void>> remove(QString id) = 0;
    // Live incomes in the category. "Failed to count incomes using category: ".
    virtual QCoro::Task<Result<int>> countIncomesUsing(QString id) = 0;
    // A mark that moves whenever the stored categories may have changed,
    // read with no statement; none when it cannot tell.
    virtual std::optional<quint64> writeMark() { return std::nullopt; }
};

}  // namespace quillet
