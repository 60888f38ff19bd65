#pragma once

#include "features/expense/domain/expense_aggregates.h"
#include "features/payment_method/domain/payment_method_scope_key.h"
#include "features/shared_ledger/domain/shared_expense.h"
#include "models/expense.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quillet {

// What one breakdown covers: whole days from `start`'s to `end`'s, one
// ledger, and, when not empty, only these categories. The order of the
// category ids does not matter, and no filter equals an empty one.
struct PaymentMethodBreakdownArgs {
    QDateTime start;
    QDateTime end;
    PaymentMethodScopeKey scope;
    std::optional<QSet<QString>> categoryIds;

    // "" without a filter, else the ids sorted and joined with ",".
    QString categoryKey() const;
    bool operator==(const PaymentMethodBreakdownArgs& other) const;
    bool operator<(const PaymentMethodBreakdownArgs& other) const;
};

// Spending per payment-method id, in the order each id is first met.
// Expenses without a method are left out; deleted methods' ids stay.
using PaymentMethodTotals = std::vector<std::pair<QString, double>>;

PaymentMethodTotals groupExpensesByPaymentMethod(const QList<Expense>& expenses,
                                                 const std::function<bool(const Expense&)>& counts);
// The same over the columns a breakdown reads of each expense.
PaymentMethodTotals groupExpensesByPaymentMethod(const QList<PaymentSpendingEntry>& expenses,
                                                 const std::function<bool(const PaymentSpendingEntry&)>& counts);
// The same over a shared group's expenses, amounts unrounded.
PaymentMethodTotals groupExpensesByPaymentMethod(const QList<SharedExpense>& expenses,
                                                 const std::function<bool(const SharedExpense&)>& counts);

// A personal breakdown of rows as getPaymentSpending gives them, with the
// main budget's inclusion rule: not excluded, and in the categories when a
// filter is given.
PaymentMethodTotals personalPaymentMethodTotals(const QList<PaymentSpendingEntry>& expenses,
                                                const std::optional<QSet<QString>>& categoryIds);

}  // namespace quillet
