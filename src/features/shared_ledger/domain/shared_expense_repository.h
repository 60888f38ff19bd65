#pragma once

#include "base/error.h"
#include "base/result.h"
#include "features/shared_ledger/domain/shared_category.h"
#include "features/expense/domain/expense_aggregates.h"
#include "features/expense/domain/shared_ledger_move_port.h"
#include "features/shared_ledger/domain/shared_category_expense_counter.h"
#include "features/shared_ledger/domain/shared_budget_spending.h"
#include "features/shared_ledger/domain/shared_expense.h"
#include "features/shared_ledger/domain/shared_expense_repository_provider.h"
#include "platform/state/provider.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quillet {

// Reads and writes the expenses of shared ledgers: the backend is the
// authority, the local mirror is refreshed by reads and written only after
// the backend accepted a write. Write failures carry the shared-ledger
// write-failure text (a refusal for lack of rights is marked
// "not_authorized"). It is the shared side of a move between ledgers.
class SharedExpenseRepository : public SharedLedgerMovePort, public SharedCategoryExpenseCounter {
public:
    // Creates (no local id) or edits the row; the saved row's local id.
    virtual QCoro::Task<Result<qint64>> saveExpense(SharedExpense expense) = 0;
    // Every payment of one series of one group in one request and one local
    // transaction; the local id of the first row. Given cloud ids are kept.
    virtual QCoro::Task<Result<qint64>> saveInstallmentSeries(QList<SharedExpense> expenses) = 0;
    // The group's live expenses from `start`'s day (none: no lower bound)
    // through `end`'s day, newest first; without `refreshRemote` only the
    // local mirror is read.
    virtual QCoro::Task<Result<QList<SharedExpense>>> getExpenses(QString groupId, QDate start, QDate end,
                                                                  bool refreshRemote = true) = 0;
    // The same rows in no set order, with only what budget sums read (local
    // id, group, category, amount, date, budget exclusion, payment method);
    // the other fields keep their defaults. Budgets recompute on every data
    // change, so the implementation reads just those columns.
    virtual QCoro::Task<Result<QList<SharedExpense>>> getBudgetExpenses(QString groupId, QDate start, QDate end,
                                                                        bool refreshRemote) {
        co_return co_await getExpenses(std::move(groupId), start, end, refreshRemote);
    }
    // What custom budget periods sum of the same rows, oldest first:
    // excluded rows left out, each amount rounded half away from zero. The
    // status load sums tens of thousands of rows here and needs no records.
    virtual QCoro::Task<Result<QList<BudgetSpendingEntry>>> getBudgetSpending(QString groupId, QDate start, QDate end,
                                                                              bool refreshRemote) {
        const Result<QList<SharedExpense>> read = co_await getBudgetExpenses(std::move(groupId), start, end, refreshRemote);
        if (read.isFailure()) co_return Failure(read.message());
        co_return Success<QList<BudgetSpendingEntry>>{sharedBudgetSpendingOf(read.value())};
    }
    // The row's cloud id, none when it is missing or empty (errors only logged).
    virtual QCoro::Task<std::optional<QString>> cloudIdForLocalId(qint64 localId) = 0;
    // Soft-deletes the row remotely and locally and records the activity.
    QCoro::Task<Result<void>> deleteExpense(QString groupId, qint64 localId,
                                            SharedDeleteActivity activity = SharedDeleteActivity::deleted) override = 0;
    // Soft-deletes every live row of the series; the number deleted remotely.
    virtual QCoro::Task<Result<int>> deleteInstallmentSeries(QString groupId, QString installmentGroupId) = 0;
    // Live rows of the group in the category, after a refresh of the whole group.
    QCoro::Task<Result<int>> countByCategoryId(QString groupId, QString categoryId) override = 0;
    // The date of the group's oldest live expense on the backend, none without one.
    virtual QCoro::Task<Result<std::optional<QDateTime>>> getEarliestExpenseDate(QString groupId) = 0;
};

// A group's categories, refreshed from the backend; fails when they cannot
// be loaded. Bound by the shared-ledger data (`shared_category_repository`).
extern const FutureFamilyProvider<QList<SharedCategory>, QString> sharedCategoriesRemoteProvider;

}  // namespace quillet
