/*
 * Compares expenses and incomes by date, then by tie-breaks, with results of -1, 0 or 1. The
 * ascending forms negate the descending ones, which turns the tie-breaks round as well, so absent
 * values come first there.
 */
#include "models/ledger_sort.h"

#include "models/expense.h"
#include "models/income.h"

namespace quillet {

namespace {
int sign(std::strong_ordering order) { return order < 0 ? -1 : order > 0 ? 1 : 0; }

// Descending, with absent values after present ones.
template <typename T>
int compareNullableDesc(const std::optional<T>& a, const std::optional<T>& b) {
    // Two absent values tie, which lets the caller go on to its next key.
    if (!a && !b) return 0;
    if (!a) return 1;
    if (!b) return -1;
    if constexpr (std::is_same_v<T, QString>) {
        // compare() may return any integer, so only its sign is kept.
        return b->compare(*a) < 0 ? -1 : b->compare(*a) > 0 ? 1 : 0;
    } else {
        // The operands are swapped for descending order: with a = 5 and b = 3, 3 <=> 5 is less,
        // giving -1, and a comes first.
        return sign(*b <=> *a);
    }
}
}  // namespace

int compareLedgerTieBreakDesc(const std::optional<QString>& aCloudId, const std::optional<Instant>& aCreatedAt,
                              std::optional<qint64> aId, const std::optional<QString>& bCloudId,
                              const std::optional<Instant>& bCreatedAt, std::optional<qint64> bId) {
    if (const int byCloudId = compareNullableDesc(aCloudId, bCloudId); byCloudId != 0) return byCloudId;
    if (const int byCreation = compareNullableDesc(aCreatedAt, bCreatedAt); byCreation != 0) return byCreation;
    return compareNullableDesc(aId, bId);
}

int compareExpenseByDateDesc(const Expense& a, const Expense& b) {
    if (a.date != b.date) return sign(b.date <=> a.date);
    return compareLedgerTieBreakDesc(a.cloudId, a.createdAt, a.id, b.cloudId, b.createdAt, b.id);
}

int compareExpenseByDateAsc(const Expense& a, const Expense& b) { return -compareExpenseByDateDesc(a, b); }

int compareIncomeByDateDesc(const Income& a, const Income& b) {
    if (a.date != b.date) return sign(b.date <=> a.date);
    if (const int byCreation = compareNullableDesc(a.createdAt, b.createdAt); byCreation != 0) return byCreation;
    // Ids compare as text, so among otherwise equal incomes "9" comes before "10".
    const int byId = b.id.compare(a.id);
    return byId < 0 ? -1 : byId > 0 ? 1 : 0;
}

int compareIncomeByDateAsc(const Income& a, const Income& b) { return -compareIncomeByDateDesc(a, b); }

}  // namespace quillet
