/*
 * Writes budget cycles as display labels and as search queries, and holds the shared providers for
 * listing and choosing them. Labels and queries both convert to local time first, so they name the
 * same calendar days.
 */
#include "features/stats/presentation/cycle_label_helper.h"

#include "core/shell/shell_providers.h"
#include "core/text/uri_component.h"
#include "core/time/instant.h"
#include "features/budget/domain/budget_repository_provider.h"
#include "features/stats/domain/stats_period_label.h"
#include "platform/clock/clock.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

QString encodedIsoText(const QDateTime& moment) {
    return encodeUriComponent(Instant::fromDateTime(moment.toLocalTime()).toIso8601());
}

}  // namespace

QString formatCycleRange(const BudgetCycle& cycle, AppLanguage language) {
    return formatDaySpanLabel(cycle.start.toLocalTime().date(), cycle.end.toLocalTime().date(), language);
}

QString searchSpanQuery(const QDateTime& start, const QDateTime& end) {
    return QStringLiteral("cycleStart=") + encodedIsoText(start) + QStringLiteral("&cycleEnd=") + encodedIsoText(end);
}

QString cycleSearchQuery(const BudgetCycle& cycle) { return searchSpanQuery(cycle.start, cycle.end); }

const StateProvider<std::optional<QDateTime>> selectedCycleStartProvider{std::optional<QDateTime>{},
                                                                         QStringLiteral("selectedCycleStartProvider")};

const FutureProvider<QList<BudgetCycle>> allCyclesProvider{
    [](Ref& ref) -> QCoro::Task<QList<BudgetCycle>> {
        // The version's value is not used; watching it is what makes the list be read again.
        ref.watch(expenseDataVersionProvider);
        const Result<QList<BudgetCycle>> cycles = ref.watch(budgetRepositoryProvider)->listAllCyclesForPicker(Clock::current().now());
        // The list is a parameter, not a capture: the coroutine's frame then owns its copy, while
        // a capture would die with the temporary lambda.
        return [](QList<BudgetCycle> cycles) -> QCoro::Task<QList<BudgetCycle>> { co_return cycles; }(
                   cycles.valueOr(QList<BudgetCycle>{}));
    },
    QStringLiteral("allCyclesProvider"), /*autoDispose=*/true};

}  // namespace quillet
