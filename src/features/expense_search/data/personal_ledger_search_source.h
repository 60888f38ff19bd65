#pragma once

#include "features/expense_search/domain/ledger_search_source.h"

#include <QHash>

#include <functional>
#include <memory>

namespace quillet {

class ExpenseRepository;
class IncomeRepository;

// The personal ledger as the search reads it.
class PersonalLedgerSearchSource final : public LedgerSearchSource {
public:
    // Each loader gives the current list or raises.
    using CategoryLoader = std::function<QCoro::Task<QList<Category>>()>;
    using IncomeCategoryLoader = std::function<QCoro::Task<QList<IncomeCategory>>()>;

    PersonalLedgerSearchSource(std::shared_ptr<ExpenseRepository> expenses, std::shared_ptr<IncomeRepository> incomes,
                               CategoryLoader loadCategories, IncomeCategoryLoader loadIncomeCategories);

    QCoro::Task<Result<QList<Category>>> getCategories() override;
    QCoro::Task<Result<QList<IncomeCategory>>> getIncomeCategories() override;
    // The personal source does not tell: the period "all" starts at the
    // earliest date the application accepts.
    QCoro::Task<Result<std::optional<LedgerExpenseDateRange>>> getExpenseDateRange() override;
    QCoro::Task<Result<QList<Expense>>> getExpensesByDateRange(QDateTime start, QDateTime end) override;
    // Narrowed in SQL through the text index.
    QCoro::Task<Result<QList<Expense>>> searchExpenses(QDateTime start, QDateTime end, QString needle) override;
    // The briefs' columns only, read away from the window's thread; the
    // records come a page at a time.
    QCoro::Task<Result<QList<ExpenseBrief>>> searchExpenseBriefs(QDateTime start, QDateTime end, QString needle) override;
    Result<std::optional<ExpenseBriefHead>> searchExpenseHead(const QDateTime& start, const QDateTime& end,
                                                              const QString& needle, const ExpenseBriefWalk& walk) override;
    Result<QList<Expense>> readExpenseRecords(const QList<qint64>& ids) override;
    bool expensesUnchangedSince(const LedgerReadMark& mark) override;
    QCoro::Task<Result<QList<Income>>> searchIncomes(std::optional<QStringList> categoryIds, QDateTime start,
                                                     QDateTime end, std::optional<QString> query) override;

    std::optional<QString> categoryName(const QString& categoryId) const override;
    std::optional<QString> categoryEmoji(const QString& categoryId) const override;
    std::optional<QString> incomeCategoryName(const std::optional<QString>& incomeCategoryId) const override;
    std::optional<LedgerRoute> expenseDetailRoute(const Expense& expense) const override;
    std::optional<LedgerRoute> incomeEditRoute(const Income& income) const override;

private:
    std::shared_ptr<ExpenseRepository> _expenses;
    std::shared_ptr<IncomeRepository> _incomes;
    CategoryLoader _loadCategories;
    IncomeCategoryLoader _loadIncomeCategories;
    QHash<QString, IncomeCategory> _incomeCategories;
};

}  // namespace quillet
