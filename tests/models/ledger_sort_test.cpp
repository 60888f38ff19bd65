/*
 * Pins down the order in which expenses and incomes are listed, by calling the pairwise
 * comparators directly and by sorting a small list with them. A negative result means the first
 * argument comes first. Expense ties fall from date to cloud id, then creation time, then local
 * id, while incomes go from date to creation time to id. For expenses the ascending comparator has
 * to mirror the descending one exactly, absent values included.
 */
#include "models/expense.h"
#include "models/income.h"
#include "models/ledger_sort.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillet;

namespace {
Expense expense(qint64 date, std::optional<QString> cloudId, std::optional<QString> createdAt, std::optional<qint64> id) {
    Expense e;
    e.date = date;
    e.cloudId = std::move(cloudId);
    if (createdAt) e.createdAt = Instant::parse(*createdAt);
    e.id = id;
    return e;
}
// Folds a comparator result to -1, 0 or 1, because only its sign matters here: -7 and -1 both mean
// that the first argument comes first.
int sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }
}  // namespace

TEST(LedgerSortTest, ExpenseOrderNewestFirstWithTheFixedTieBreak) {
    const QString early = QStringLiteral("2025-03-10T09:00:00.000");
    const QString late = QStringLiteral("2025-03-10T10:00:00.000");
    struct Case {
        const char* name;
        Expense a;
        Expense b;
        int want;  // sign of compareExpenseByDateDesc(a, b)
    };
    // The two records of a row agree on all keys before the one under test, so that key alone
    // decides. In the same-cloud-id row the later creation carries the lower local id, 1 against
    // 2, and would lose if the id were compared first.
    const Case cases[] = {
        {"later date first", expense(2, {}, {}, {}), expense(1, {}, {}, {}), -1},
        {"cloud id before none", expense(1, QStringLiteral("a"), {}, {}), expense(1, {}, {}, {}), -1},
        {"higher cloud id first", expense(1, QStringLiteral("a"), {}, {}), expense(1, QStringLiteral("b"), {}, {}), 1},
        {"same cloud id: later creation", expense(1, QStringLiteral("c"), late, 1), expense(1, QStringLiteral("c"), early, 2), -1},
        {"creation before none", expense(1, {}, early, {}), expense(1, {}, {}, {}), -1},
        {"then higher local id", expense(1, {}, early, 1), expense(1, {}, early, 2), 1},
        {"local id before none", expense(1, {}, {}, 1), expense(1, {}, {}, {}), -1},
        {"identical", expense(1, QStringLiteral("c"), early, 1), expense(1, QStringLiteral("c"), early, 1), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sign(compareExpenseByDateDesc(c.a, c.b)), c.want);
        EXPECT_EQ(sign(compareExpenseByDateAsc(c.a, c.b)), -c.want);
    }
}

TEST(LedgerSortTest, AscendingReversedIsDescending) {
    // Two records share date 3, and the cloud id puts id 2 ahead of id 3, so descending gives ids
    // 2, 3, 4, 1. No two records may compare equal here: a stable sort followed by a reverse would
    // swap them.
    QList<Expense> list{expense(1, {}, {}, 1), expense(3, QStringLiteral("x"), {}, 2), expense(3, {}, {}, 3),
                        expense(2, {}, {}, 4)};
    auto desc = list;
    std::stable_sort(desc.begin(), desc.end(), [](auto& a, auto& b) { return compareExpenseByDateDesc(a, b) < 0; });
    auto asc = list;
    std::stable_sort(asc.begin(), asc.end(), [](auto& a, auto& b) { return compareExpenseByDateAsc(a, b) < 0; });
    std::reverse(asc.begin(), asc.end());
    EXPECT_EQ(asc, desc);
    EXPECT_EQ(desc.first().id, 2);
}

TEST(LedgerSortTest, IncomeOrderGoesFromDateToCreationToId) {
    Income a{QStringLiteral("a"), 1, {}, 5};
    Income b{QStringLiteral("b"), 1, {}, 5};
    EXPECT_GT(compareIncomeByDateDesc(a, b), 0);  // "b" before "a"
    a.createdAt = Instant::parse(u"2025-03-10T09:00:00.000");
    EXPECT_LT(compareIncomeByDateDesc(a, b), 0);  // a creation time beats none
    // Date outranks creation time, so b at 6 now precedes a at 5 although only a has a creation
    // time.
    b.date = 6;
    EXPECT_GT(compareIncomeByDateDesc(a, b), 0);
    EXPECT_LT(compareIncomeByDateAsc(a, b), 0);
}
