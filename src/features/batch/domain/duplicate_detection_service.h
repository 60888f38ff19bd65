#pragma once

#include "features/batch/domain/duplicate_check_result.h"
#include "features/expense/domain/expense_repository.h"
#include "features/shared_ledger/domain/shared_expense.h"
#include "models/expense.h"
#include "platform/state/provider.h"

#include <QList>
#include <QString>

#include <memory>

namespace quillet {

// Before a new expense is saved by hand, tells whether the ledger already
// holds the same payment on the same local day: an exactly equal amount and
// a similar store. The entry screens show the reason and save only when the
// user confirms.
class DuplicateDetectionService {
public:
    static constexpr double kThreshold = 0.8;

    // `currencySymbol` is written into the reason's amount ("원", "円", "$").
    DuplicateDetectionService(QString currencySymbol, std::shared_ptr<ExpenseRepository> personalExpenses);

    // The check against the personal ledger's expenses of `date`'s local day
    // (ms since the epoch), the latest first. A failed read throws
    // std::runtime_error with the repository's message.
    DuplicateCheckResult checkDuplicate(qint64 date, const QString& store, double amount) const;
    // The check over a list the caller loaded (a shared ledger's, converted
    // with fromSharedExpenses); the first qualifying expense in list order
    // decides.
    DuplicateCheckResult checkDuplicateIn(const QList<Expense>& expenses, qint64 date, const QString& store,
                                          double amount) const;

    // A shared ledger's live expenses as Expenses for the check; deleted ones
    // are dropped, order kept.
    static QList<Expense> fromSharedExpenses(const QList<SharedExpense>& sharedExpenses);

    // 0.7 for an exactly equal amount plus 0.3 times the store similarity
    // (0.5 when either store is blank); 0 for different amounts.
    static double similarity(const QString& existingStore, const QString& newStore, double existingAmount,
                             double newAmount);

    const QString& currencySymbol() const { return _currencySymbol; }

private:
    QString buildReason(const Expense& expense, double score) const;

    QString _currencySymbol;
    std::shared_ptr<ExpenseRepository> _personalExpenses;
};

// The service over the personal repository with the symbol of the user's
// currency; rebuilt when the currency changes.
extern const Provider<DuplicateDetectionService> duplicateDetectionServiceProvider;

}  // namespace quillet
