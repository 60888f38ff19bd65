#pragma once

#include "models/income.h"
#include "platform/state/provider.h"

#include <QDate>
#include <QList>
#include <QMap>

#include <optional>

namespace quillet {

// The personal incomes of a month (keyed by any day of it), newest first; an
// empty list when they cannot be read. Follows the data version. Released
// when unwatched.
extern const FutureFamilyProvider<QList<Income>, QDate> monthlyIncomesProvider;

// monthlyIncomesProvider's list grouped by each income's local calendar day,
// each day's list in the month list's order; days without an income have no
// entry. Released when unwatched.
extern const FutureFamilyProvider<QMap<QDate, QList<Income>>, QDate> monthlyIncomesByDayProvider;

// The personal incomes of one day, newest first; an empty list when they
// cannot be read. Follows the data version. Released when unwatched.
extern const FutureFamilyProvider<QList<Income>, QDate> dateIncomesProvider;

// The name of a personal income category, deleted ones included, so that old
// incomes keep theirs; none for no id, an empty id (which watches nothing) or
// an unknown category. Follows the data version.
extern const FutureFamilyProvider<std::optional<QString>, std::optional<QString>> incomeCategoryNameProvider;

}  // namespace quillet
