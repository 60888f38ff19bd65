/*
 * Reads the cycle list once, works out which cycle is in progress and announces the result through
 * changed(). The in-progress cycle is resolved while the list is still oldest first; only then is
 * it reversed for display. Failure also ends in changed(), with an empty list and no current
 * cycle.
 */
#include "features/stats/presentation/cycle_picker_state.h"

#include "base/log.h"
#include "core/utils/event_loop_turn.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/budget/domain/budget_repository.h"
#include "platform/clock/clock.h"

#include <QPointer>

#include <algorithm>

#include <qcoro/qcorotask.h>

namespace quillet {

CyclePickerState::CyclePickerState(std::shared_ptr<BudgetRepository> budgets, QObject* parent)
    : QObject(parent), _budgets(std::move(budgets)) {}

QCoro::Task<void> CyclePickerState::loadCycles() {
    // Lives in the coroutine's frame, so it can still tell after the wait whether this object was
    // deleted.
    const QPointer<CyclePickerState> alive(this);
    co_await nextEventLoopTurn();
    // The pointer is tested first, because reading _closed needs a living object.
    if (!alive || _closed) co_return;
    const QDateTime now = Clock::current().now();
    const Result<QList<BudgetCycle>> listed = _budgets->listAllCyclesForPicker(now);
    _loading = false;
    if (listed.isFailure()) {
        log::debug(QStringLiteral("CyclePicker"), QStringLiteral("cycles not listed: ") + listed.message());
        _cycles = QList<BudgetCycle>{};
        _currentCycle.reset();
        Q_EMIT changed();
        co_return;
    }
    _currentCycle = resolveCurrentCycle(*_budgets, listed.value(), now);
    QList<BudgetCycle> newestFirst = listed.value();
    std::reverse(newestFirst.begin(), newestFirst.end());
    _cycles = std::move(newestFirst);
    Q_EMIT changed();
}

std::optional<BudgetCycle> CyclePickerState::resolveCurrentCycle(BudgetRepository& budgets, const QList<BudgetCycle>& cycles,
                                                                 const QDateTime& now) {
    QList<BudgetCycle> matches;
    for (const BudgetCycle& cycle : cycles)
        if (cycle.contains(now)) matches << cycle;
    // A single match needs no look at the budget settings.
    if (matches.size() == 1) return matches.first();
    const Result<std::optional<BudgetEntity>> budget = budgets.getCurrent();
    if (budget.isSuccess() && budget.value()) {
        const BudgetCycle computed = BudgetCycleService::cycleContaining(now, budget.value()->startDay, budget.value()->useLastDayOfMonth);
        if (matches.isEmpty()) return computed;
        for (const BudgetCycle& match : matches)
            if (isSameCycle(match, computed)) return match;
    }
    if (matches.isEmpty()) return std::nullopt;
    // Several cycles match but the settings could not single one out: the earliest listed is
    // taken.
    return matches.first();
}

int CyclePickerState::selectedRow(const QList<BudgetCycle>& cycles, const QDateTime& shownStart) {
    const QDate shownDay = shownStart.toLocalTime().date();
    for (int row = 0; row < cycles.size(); ++row)
        if (cycles.at(row).start.toLocalTime().date() == shownDay) return row;
    // No cycle starts on the shown day: a shown start of 10 April then selects a cycle of 1 to 30
    // April.
    for (int row = 0; row < cycles.size(); ++row)
        if (cycles.at(row).contains(shownStart)) return row;
    return -1;
}

}  // namespace quillet
