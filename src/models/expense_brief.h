#pragma once

#include "core/time/instant.h"
#include "models/expense.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace quillet {

// A point in a ledger's history as its data source tells it: two marks
// are equal only while no row of the ledger has been written in between.
struct LedgerReadMark {
    qint64 ownChanges = 0;
    qint64 othersCommits = 0;
    bool operator==(const LedgerReadMark&) const = default;
};

// What a result list keeps of every expense it found: the fields it orders,
// filters, totals and exports by. Long lists keep these only and read the
// whole record when its row is shown; a brief made from a record already in
// memory holds that record.
struct ExpenseBrief {
    std::optional<qint64> id;
    QString store;
    double amount = 0.0;
    QString categoryId = QStringLiteral("other");
    qint64 date = 0;  // ms since the epoch
    std::optional<QString> memo;
    std::optional<QString> paymentMethodId;
    bool isFixedExpense = false;
    bool isInstallment = false;
    bool isExcludedFromBudget = false;
    // The date order's tie-break (compareLedgerTieBreakDesc).
    std::optional<QString> cloudId;
    std::optional<Instant> createdAt;
    std::optional<Instant> updatedAt;
    std::optional<ExpenseInputSource> inputSource;
    std::shared_ptr<const Expense> whole;
    // Set when the record holds nothing beyond these fields: toExpense() is
    // then the whole record as the ledger held it at this mark, and needs no
    // read while the ledger is still there.
    std::optional<LedgerReadMark> completeAt;

    static ExpenseBrief of(const Expense& expense);
    // of(), holding a copy of the record.
    static ExpenseBrief holding(const Expense& expense);
    // The record as far as the brief knows it: for a row whose record went
    // between the read of the list and the read of its page.
    Expense toExpense() const;
};

}  // namespace quillet

// Moved as bytes when a long list grows: no member points into the brief.
Q_DECLARE_TYPEINFO(quillet::ExpenseBrief, Q_RELOCATABLE_TYPE);

namespace quillet {

QList<ExpenseBrief> briefsOf(const QList<Expense>& expenses);

// Frees a list of briefs on a pool thread: a replaced result of a hundred
// thousand rows takes the window's thread some ten milliseconds to free.
// Call it once nothing on the window's thread needs the list; another
// holder of the same list keeps it alive as before.
void releaseOffTheWindow(QList<ExpenseBrief> briefs);

}  // namespace quillet
