/*
 * Adds up expense amounts per payment method and gives a breakdown's arguments an equality and an
 * order, so that they can serve as a key. The overloads for the expense types share one template,
 * and the personal breakdown passes its inclusion rule to it as a predicate.
 */
#include "features/payment_method/domain/payment_method_breakdown.h"

#include <QHash>

#include <algorithm>
#include <tuple>

namespace quillet {

QString PaymentMethodBreakdownArgs::categoryKey() const {
    if (!categoryIds || categoryIds->isEmpty()) return {};
    QStringList ids(categoryIds->cbegin(), categoryIds->cend());
    // A QSet has no fixed iteration order. Sorting gives equal sets equal text, so b and a in
    // either order yield "a,b".
    std::sort(ids.begin(), ids.end());
    return ids.join(QLatin1Char(','));
}

bool PaymentMethodBreakdownArgs::operator==(const PaymentMethodBreakdownArgs& other) const {
    return start == other.start && end == other.end && scope == other.scope && categoryKey() == other.categoryKey();
}

// Orders by start, end, group and then category key. Times count as epoch milliseconds, so the
// same instant in two zones ties. The personal scope has no group id and sorts before any group.
bool PaymentMethodBreakdownArgs::operator<(const PaymentMethodBreakdownArgs& other) const {
    const auto key = [](const PaymentMethodBreakdownArgs& args) {
        return std::make_tuple(args.start.toMSecsSinceEpoch(), args.end.toMSecsSinceEpoch(), args.scope.groupId,
                               args.categoryKey());
    };
    return key(*this) < key(other);
}

namespace {

// Per method in first-seen order; rows without a method are skipped.
template <typename Row>
PaymentMethodTotals sumByPaymentMethod(const QList<Row>& expenses, const std::function<bool(const Row&)>& counts) {
    PaymentMethodTotals totals;
    // Holds each id's index in totals rather than a pointer, since emplace_back may move the
    // elements. Rows A 10, B 5, A 2 give A 12, then B 5.
    QHash<QString, size_t> position;
    for (const Row& expense : expenses) {
        // The predicate is called for each row, even one without a method, so it must not be an
        // empty std::function.
        if (!counts(expense)) continue;
        if (!expense.paymentMethodId || expense.paymentMethodId->isEmpty()) continue;
        const QString& id = *expense.paymentMethodId;
        const auto found = position.constFind(id);
        if (found == position.constEnd()) {
            position.insert(id, totals.size());
            totals.emplace_back(id, expense.amount);
        } else {
            totals[*found].second += expense.amount;
        }
    }
    return totals;
}

}  // namespace

PaymentMethodTotals groupExpensesByPaymentMethod(const QList<Expense>& expenses,
                                                 const std::function<bool(const Expense&)>& counts) {
    return sumByPaymentMethod(expenses, counts);
}

PaymentMethodTotals groupExpensesByPaymentMethod(const QList<PaymentSpendingEntry>& expenses,
                                                 const std::function<bool(const PaymentSpendingEntry&)>& counts) {
    return sumByPaymentMethod(expenses, counts);
}

PaymentMethodTotals groupExpensesByPaymentMethod(const QList<SharedExpense>& expenses,
                                                 const std::function<bool(const SharedExpense&)>& counts) {
    return sumByPaymentMethod(expenses, counts);
}

PaymentMethodTotals personalPaymentMethodTotals(const QList<PaymentSpendingEntry>& expenses,
                                                const std::optional<QSet<QString>>& categoryIds) {
    // Capturing the filter by reference works because the lambda is used up before this call
    // returns.
    return groupExpensesByPaymentMethod(expenses, [&categoryIds](const PaymentSpendingEntry& expense) {
        if (expense.isExcludedFromBudget) return false;
        return !categoryIds || categoryIds->isEmpty() || categoryIds->contains(expense.categoryId);
    });
}

}  // namespace quillet
