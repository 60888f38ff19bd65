#pragma once

#include "features/expense/domain/ledger_month_store.h"

#include <memory>

namespace quillet {

class ExpenseRepository;
class IncomeRepository;

// The personal ledger's months, over the expense and income repositories.
class PersonalLedgerMonthStore final : public LedgerMonthStore {
public:
    PersonalLedgerMonthStore(std::shared_ptr<ExpenseRepository> expenses, std::shared_ptr<IncomeRepository> incomes)
        : _expenses(std::move(expenses)), _incomes(std::move(incomes)) {}

    // A failed expense read fails the month; a failed income read only
    // leaves the month without incomes.
    QCoro::Task<Result<LedgerMonthData>> loadMonth(QDateTime anyMoment) override;
    QCoro::Task<Result<void>> deleteExpense(LedgerExpenseItemPtr item) override;
    QCoro::Task<Result<int>> deleteInstallmentSeries(LedgerExpenseItemPtr item) override;
    LedgerRoute addRoute(const QDateTime& month) const override;
    QString editRoute(const LedgerExpenseItem& item) const override;

    // The month read synchronously: the personal reads never wait.
    Result<LedgerMonthData> readMonth(const QDateTime& anyMoment) const;

private:
    Result<void> removeExpense(const LedgerExpenseItem* item) const;

    std::shared_ptr<ExpenseRepository> _expenses;
    std::shared_ptr<IncomeRepository> _incomes;
};

}  // namespace quillet
