#pragma once

#include "models/income.h"
#include "platform/state/provider.h"

#include <QDateTime>
#include <QList>

#include <utility>

namespace quillet {

// The personal incomes of a cycle's whole days (its first and last
// instant), empty when they cannot be read. Again after every data change.
extern const FutureFamilyProvider<QList<Income>, std::pair<QDateTime, QDateTime>> cycleIncomesProvider;

}  // namespace quillet
