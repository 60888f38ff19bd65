#pragma once

#include "base/result.h"
#include "models/income.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

// The personal ledger's incomes. Never throws.
class IncomeRepository {
public:
    virtual ~IncomeRepository() = default;

    // Inserts the income; an empty id becomes a new random UUID, which is
    // also its cloud id. The id; "Failed to save income: " and the error.
    virtual Result<QString> save(const Income& income) = 0;

    // The live incomes of a calendar month, newest first; "Failed to load
    // monthly incomes: " and the error. A repository that cannot read
    // incomes fails.
    virtual Result<QList<Income>> getByMonth(int year, int month);
    // The live incomes dated from start to end (both included), newest
    // first; a non-blank query keeps those whose source or memo holds it
    // literally; a non-empty `categoryIds` keeps those categories. "Failed
    // to search incomes: " and the error.
    virtual Result<QList<Income>> search(const QDateTime& start, const QDateTime& end,
                                         const std::optional<QString>& query,
                                         const std::optional<QStringList>& categoryIds);
    // Soft-deletes the income (once) and hands its deletion to the sync.
    // "Failed to delete income: " and the error.
    virtual Result<void> remove(const QString& id);
    // Whether any income is not deleted. A repository that cannot read
    // incomes fails, which reads as no income.
    virtual Result<bool> hasAny();
};

}  // namespace quillet
