#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "l10n/app_language.h"
#include "platform/state/provider.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quillet {

// A cycle's first and last day as formatDaySpanLabel writes them.
QString formatCycleRange(const BudgetCycle& cycle, AppLanguage language = currentLanguage());

// "cycleStart=...&cycleEnd=..." of the expense search: both moments as local
// ISO-8601 text, each URI-component-encoded.
QString searchSpanQuery(const QDateTime& start, const QDateTime& end);
QString cycleSearchQuery(const BudgetCycle& cycle);

// The start of the budget cycle chosen among all cycles; none for the
// current one. The basic budget settings clear it when the cycles change.
extern const StateProvider<std::optional<QDateTime>> selectedCycleStartProvider;

// Every budget cycle up to the current one, oldest first, for choosing one;
// empty when they cannot be listed. Read again after every data change;
// released when unwatched.
extern const FutureProvider<QList<BudgetCycle>> allCyclesProvider;

}  // namespace quillet
