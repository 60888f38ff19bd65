#pragma once

#include "models/income.h"
#include "platform/state/provider.h"

#include <QDate>
#include <QList>
#include <QMap>

#include <optional>

namespace quillet {

// The personal incomes of a month (keyed by any day of it) grouped by their
// local calendar day, each day's list newest first. Follows the data
// version; a failed read is the provider's error. Released when unwatched.
extern const FutureFamilyProvider<QMap<QDate, QList<Income>>, QDate> monthlyIncomesByDayProvider;

// The personal incomes of one day, newest first; an empty list when they
// cannot be read. Follows the data version. Released when unwatched.
extern const FutureFamilyProvider<QList<Income>, QDate> dateIncomesProvider;

// The name of a personal income category; none for no id, an empty id or an
// unknown category. Follows the data version.
extern const FutureFamilyProvider<std::optional<QString>, std::optional<QString>> incomeCategoryNameProvider;

}  // namespace quillet
