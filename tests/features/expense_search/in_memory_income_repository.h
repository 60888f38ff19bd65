/*
 * Tests fill the public list directly or through save, and each repository call answers from it at
 * once. A delete takes the income out and notes its id, so later searches and the any-income
 * question see the change. An id in failingIds makes the delete fail before anything is altered.
 */
#pragma once

#include "features/income/domain/income_repository.h"

namespace quillet::test {

// The personal incomes in memory, answering search, delete and the
// any-income question as the local store would.
class InMemoryIncomeRepository : public IncomeRepository {
public:
    QList<Income> incomes;
    QStringList removed;
    QSet<QString> failingIds;

    Result<QString> save(const Income& income) override {
        // Appended without looking for the id: saving one id twice leaves two rows, and a single
        // remove takes both.
        incomes.append(income);
        return Success<QString>{income.id};
    }
    Result<QList<Income>> search(const QDateTime& start, const QDateTime& end, const std::optional<QString>& query,
                                 const std::optional<QStringList>&) override {
        QList<Income> found;
        // A missing query, or one of spaces only, gives an empty needle and skips the text match
        // below.
        const QString needle = query.value_or(QString()).trimmed();
        for (const Income& income : incomes) {
            if (income.date < start.toMSecsSinceEpoch() || income.date > end.toMSecsSinceEpoch()) continue;
            if (!needle.isEmpty() && !income.source.value_or(QString()).contains(needle, Qt::CaseInsensitive) &&
                !income.memo.value_or(QString()).contains(needle, Qt::CaseInsensitive))
                continue;
            found.append(income);
        }
        // Newest first; incomes with equal dates have no guaranteed order.
        std::sort(found.begin(), found.end(), [](const Income& a, const Income& b) { return a.date > b.date; });
        return Success<QList<Income>>{found};
    }
    Result<void> remove(const QString& id) override {
        if (failingIds.contains(id)) return Failure(QStringLiteral("Failed to delete income: locked"));
        // Noted even when no income has this id.
        removed.append(id);
        incomes.removeIf([&id](const Income& income) { return income.id == id; });
        return Success<void>{};
    }
    Result<bool> hasAny() override { return Success<bool>{!incomes.isEmpty()}; }
};

inline Income incomeOn(const QString& id, const QDateTime& when, double amount, const QString& source,
                       const std::optional<QString>& categoryId = std::nullopt) {
    Income income;
    income.id = id;
    income.date = when.toMSecsSinceEpoch();
    income.amount = amount;
    income.source = source;
    income.categoryId = categoryId;
    return income;
}

}  // namespace quillet::test
