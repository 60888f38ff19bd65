#pragma once

#include "features/stats/domain/ledger_stats_source.h"

#include <memory>

namespace quillet {

class ExpenseRepository;
class IncomeCategoryStore;
class IncomeRepository;

// The personal ledger as the statistics read it: every call goes to the
// stores, nothing is cached. Without an income repository (or income
// categories) it reports none, never a failure.
class PersonalLedgerStatsSource final : public LedgerStatsSource {
public:
    explicit PersonalLedgerStatsSource(std::shared_ptr<ExpenseRepository> expenses,
                                       std::shared_ptr<IncomeRepository> incomes = nullptr,
                                       std::shared_ptr<IncomeCategoryStore> incomeCategories = nullptr);

    QCoro::Task<Result<QList<Expense>>> getExpensesByDateRange(QDateTime start, QDateTime end) override;
    QCoro::Task<Result<QList<Expense>>> getExpensesByDate(QDateTime day) override;
    QCoro::Task<Result<std::optional<LedgerDateSpan>>> getExpenseDateRange() override;
    QCoro::Task<Result<QList<CategoryBucketSum>>> getCategorySumsByBuckets(QList<ExpenseDateBucket> buckets) override;
    QCoro::Task<Result<QList<DaySpendingEntry>>> getDaySpending(QDateTime start, QDateTime end) override;

    QCoro::Task<Result<QList<Income>>> getIncomesByDateRange(QDateTime start, QDateTime end) override;
    QCoro::Task<Result<QList<Income>>> getAllIncomes() override;
    QCoro::Task<Result<bool>> hasAnyIncome() override;
    QCoro::Task<Result<std::optional<LedgerDateSpan>>> getIncomeDateRange() override;
    QCoro::Task<Result<QList<IncomeCategory>>> getIncomeCategories() override;

    // From the personal category cache.
    QString categoryName(const QString& categoryId) const override;
    QString categoryEmoji(const QString& categoryId) const override;

private:
    std::shared_ptr<ExpenseRepository> _expenses;
    std::shared_ptr<IncomeRepository> _incomes;
    std::shared_ptr<IncomeCategoryStore> _incomeCategories;
};

}  // namespace quillet
