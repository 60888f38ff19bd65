/*
 * Gives personal and shared expenses the same row form and puts them into one order. A shared
 * expense is flattened once, with its amount rounded on the way in, while a personal row keeps its
 * expense and rounds each time the amount is asked for. Sorting reads rows through the common
 * interface, so both kinds can stand in one list.
 */
#include "features/expense/domain/ledger_expense_item.h"

#include "core/rounding.h"
#include "features/shared_ledger/domain/shared_expense.h"
#include "models/ledger_sort.h"

#include <algorithm>

namespace quillet {

// A local id does not tell which ledger it belongs to, so the scope goes in front: id 7 gives
// "personal:7" or "shared:7".
QString LedgerExpenseItem::scopedKey() const {
    const QString name = scope() == LedgerScope::personal ? QStringLiteral("personal") : QStringLiteral("shared");
    return name + QLatin1Char(':') + QString::number(localId());
}

qint64 PersonalLedgerExpenseItem::amount() const { return roundHalfAwayFromZero(_expense.amount); }

SharedLedgerExpenseItem SharedLedgerExpenseItem::fromSharedExpense(const QString& categoryName, const QString& categoryIcon,
                                                                   const SharedExpense& expense) {
    Fields f;
    f.id = expense.id.value_or(0);
    f.groupId = expense.groupId;
    f.store = expense.store;
    // Rounded here, so amount() can return the field as it is; 1250.5 becomes 1251.
    f.amount = roundHalfAwayFromZero(expense.amount);
    f.date = expense.date;
    f.categoryId = expense.sharedCategoryId;
    f.categoryName = categoryName;
    f.categoryEmoji = categoryIcon;
    f.memo = expense.memo;
    f.paymentMethodId = expense.paymentMethodId;
    f.isFixedExpense = expense.isFixedExpense;
    f.isInstallment = expense.isInstallment;
    f.installmentMonths = expense.installmentMonths;
    f.installmentCurrent = expense.installmentCurrent;
    f.isExcludedFromBudget = expense.isExcludedFromBudget;
    f.cloudId = expense.cloudId;
    f.createdAt = expense.createdAt;
    f.imagePath = expense.imagePath;
    f.imageUploadedAt = expense.imageUploadedAt;
    f.imagePurgedAt = expense.imagePurgedAt;
    return SharedLedgerExpenseItem(std::move(f));
}

// The amount comes from the rounded field, so any fraction of the shared expense is already gone.
Expense SharedLedgerExpenseItem::toImageDisplayExpense() const {
    Expense display;
    display.store = _f.store;
    display.amount = double(_f.amount);
    display.categoryId = _f.categoryId;
    display.date = _f.date;
    display.imagePath = _f.imagePath;
    display.memo = _f.memo;
    display.cloudId = _f.cloudId;
    display.imageUploadedAt = _f.imageUploadedAt;
    display.imagePurgedAt = _f.imagePurgedAt;
    return display;
}

// Copies the list of pointers, not the rows. The sort is stable, so rows that are equal in every
// comparison keep their incoming order.
QList<LedgerExpenseItemPtr> sortedByDateDesc(const QList<LedgerExpenseItemPtr>& items) {
    QList<LedgerExpenseItemPtr> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(), [](const LedgerExpenseItemPtr& a, const LedgerExpenseItemPtr& b) {
        if (a->date() != b->date()) return a->date() > b->date();
        // Ids are left out here: the ledger comes before them.
        const int tie = compareLedgerTieBreakDesc(a->cloudId(), a->createdAt(), std::nullopt, b->cloudId(), b->createdAt(),
                                                  std::nullopt);
        // A negative result puts a first; zero leaves the choice to the scope and the local id.
        if (tie != 0) return tie < 0;
        if (a->scope() != b->scope()) return a->scope() == LedgerScope::personal;
        // Reached only for two rows of the same ledger, where the higher local id comes first.
        return a->localId() > b->localId();
    });
    return sorted;
}

}  // namespace quillet
