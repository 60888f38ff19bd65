#pragma once

#include "features/expense/domain/ledger_month_store.h"
#include "features/shared_ledger/domain/shared_category.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace quillet {

class SharedExpenseRepository;
class SharedIncomeRepository;
class SharedIncomeCategoryRepository;

// A group's months for the month list: its expenses, incomes and category
// names read together, each from the backend into the mirror first.
class SharedLedgerMonthStore final : public LedgerMonthStore {
public:
    // The group's live categories after a refresh from the backend.
    using CategoryReader = std::function<QCoro::Task<Result<QList<SharedCategory>>>(QString groupId)>;
    // The name shown for an expense whose category the group does not have.
    using FallbackLabel = std::function<QString()>;

    SharedLedgerMonthStore(std::shared_ptr<SharedExpenseRepository> expenses, std::shared_ptr<SharedIncomeRepository> incomes,
                           CategoryReader categories, std::shared_ptr<SharedIncomeCategoryRepository> incomeCategories,
                           QString groupId, FallbackLabel fallbackCategoryLabel);

    // Fails with the first failure among expenses, incomes and categories;
    // without the income-category list the month has no live ones.
    QCoro::Task<Result<LedgerMonthData>> loadMonth(QDateTime anyMoment) override;
    QCoro::Task<Result<void>> deleteExpense(LedgerExpenseItemPtr item) override;
    // The series when the stored expense names one; otherwise the row alone
    // (answering 1), so a failed read never blocks the delete.
    QCoro::Task<Result<int>> deleteInstallmentSeries(LedgerExpenseItemPtr item) override;
    LedgerRoute addRoute(const QDateTime& month) const override;
    // "/expense/add" with the date and this group as the initial ledger.
    LedgerRoute addRouteForDate(const QDateTime& date) const;
    QString editRoute(const LedgerExpenseItem& item) const override;

    // "별도", "サブ" or "Separate" by the interface language.
    static QString separateCategoryLabel();
    // The first day of the date's month at local midnight.
    static QDateTime ledgerAddInitialDateForMonth(const QDateTime& date);

private:
    std::shared_ptr<SharedExpenseRepository> _expenses;
    std::shared_ptr<SharedIncomeRepository> _incomes;
    CategoryReader _categories;
    std::shared_ptr<SharedIncomeCategoryRepository> _incomeCategories;
    QString _groupId;
    FallbackLabel _fallbackCategoryLabel;
};

}  // namespace quillet
