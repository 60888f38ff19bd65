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

// The income categories of one ledger, personal or shared. Nothing throws:
// failures carry the store's text (a shared store's refusals carry the
// markers "not_authorized" and "duplicate_unique").
class IncomeCategoryStore {
public:
    virtual ~IncomeCategoryStore() = default;

    // The live categories in display order; a shared store pulls first when asked.
    virtual QCoro::Task<Result<QList<IncomeCategory>>> getAll(bool refresh = false) = 0;
    virtual QCoro::Task<Result<void>> add(QString name) = 0;
    virtual QCoro::Task<Result<void>> rename(IncomeCategory category, QString newName) = 0;
    // Incomes keep the deleted category's id.
    virtual QCoro::Task<Result<void>> remove(QString id) = 0;
    // Live incomes in the category.
    virtual QCoro::Task<Result<int>> countIncomesUsing(QString id) = 0;
    // Writes the ledger's default categories where it may; never fails.
    virtual QCoro::Task<void> ensureSeeds() = 0;
    // A mark that moves whenever the categories may have changed, read with
    // no statement; none when the store cannot tell (then they are read
    // again at every data version).
    virtual std::optional<quint64> writeMark() { return std::nullopt; }
};

}  // namespace quillet
