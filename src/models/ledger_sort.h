#pragma once

#include "core/time/instant.h"

#include <QString>

#include <optional>

namespace quillet {

struct Expense;
struct Income;

// The one order of every expense and income list and export: newest first,
// with a fixed tie-break so that two records on the same instant always come
// in the same order. Negative: a first; positive: b first; 0: equal.

int compareExpenseByDateDesc(const Expense& a, const Expense& b);
int compareExpenseByDateAsc(const Expense& a, const Expense& b);
int compareIncomeByDateDesc(const Income& a, const Income& b);
int compareIncomeByDateAsc(const Income& a, const Income& b);

// Cloud id (descending, absent last), then creation time (later first,
// absent last), then local id (higher first, absent last).
int compareLedgerTieBreakDesc(const std::optional<QString>& aCloudId, const std::optional<Instant>& aCreatedAt,
                              std::optional<qint64> aId, const std::optional<QString>& bCloudId,
                              const std::optional<Instant>& bCreatedAt, std::optional<qint64> bId);

}  // namespace quillet
