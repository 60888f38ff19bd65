#pragma once

#include "features/expense_search/domain/ledger_search_source.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QHash>

#include <memory>

namespace quillet {

class SharedLedgerStatsSource;

// A group as the expense search reads it, through the group's statistics
// source, so the search shares its range caches.
class SharedLedgerSearchSource final : public LedgerSearchSource {
public:
    explicit SharedLedgerSearchSource(std::shared_ptr<SharedLedgerStatsSource> stats);

    LedgerRef ledger() const;

    // Always a success: the categories the statistics source holds.
    QCoro::Task<Result<QList<Category>>> getCategories() override;
    QCoro::Task<Result<QList<IncomeCategory>>> getIncomeCategories() override;
    QCoro::Task<Result<std::optional<LedgerExpenseDateRange>>> getExpenseDateRange() override;
    QCoro::Task<Result<QList<Expense>>> getExpensesByDateRange(QDateTime start, QDateTime end) override;
    // An empty id list keeps nothing; none keeps every category.
    QCoro::Task<Result<QList<Income>>> searchIncomes(std::optional<QStringList> categoryIds, QDateTime start,
                                                     QDateTime end, std::optional<QString> query) override;

    std::optional<QString> categoryName(const QString& categoryId) const override;
    std::optional<QString> categoryEmoji(const QString& categoryId) const override;
    std::optional<QString> incomeCategoryName(const std::optional<QString>& incomeCategoryId) const override;
    // Both carry the group under "sharedGroupId"; an income known only by
    // its local id ("shared-…") cannot be opened.
    std::optional<LedgerRoute> expenseDetailRoute(const Expense& expense) const override;
    std::optional<LedgerRoute> incomeEditRoute(const Income& income) const override;

    const QHash<QString, IncomeCategory>& incomeCategoriesById() const { return _incomeCategoriesById; }

private:
    std::shared_ptr<SharedLedgerStatsSource> _stats;
    QHash<QString, IncomeCategory> _incomeCategoriesById;
};

}  // namespace quillet
