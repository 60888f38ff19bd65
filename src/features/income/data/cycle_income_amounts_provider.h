#pragma once

#include "models/income.h"
#include "platform/state/provider.h"

#include <QDateTime>
#include <QList>

#include <utility>

namespace quillet {

// The incomes of cycleIncomesProvider (the personal incomes of a cycle's
// whole days, in the same order) with only their amount, category and date
// read, for the sums and shares that use nothing else. Empty when they
// cannot be read; again after every data change.
extern const FutureFamilyProvider<QList<Income>, std::pair<QDateTime, QDateTime>> cycleIncomeAmountsProvider;

}  // namespace quillet
