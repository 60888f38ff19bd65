/*
 * Answers budget questions from the current record, its change history and the period settings,
 * turning exceptions from these stores into Failures. Amounts for the running cycle come from the
 * current record; other cycles, and months, use the newest history row by their end, with
 * fallbackBudgetForPeriodEnd when there is none. That lookup depends on the writers: save, and
 * update when something relevant changed, append a history row after writing the record. The two
 * cycle lists share listPickerCycles and differ only in their window.
 */
#include "features/budget/data/budget_repository_impl.h"

#include "core/time/calendar.h"
#include "features/budget/data/budget_tables.h"
#include "features/budget/domain/budget_cycle_picker.h"
#include "features/budget/domain/budget_period_resolver.h"

namespace quillet {

namespace {

// Call this only inside a catch block: elsewhere std::current_exception() is null and the Failure
// would carry no cause.
Failure failureWithCause(const QString& message) { return Failure(message, std::current_exception()); }

}  // namespace

Result<std::optional<BudgetEntity>> BudgetRepositoryImpl::getCurrent() {
    try {
        // A Success holding nullopt means there is no budget record, while a Failure means the
        // read threw. getCycleAt, for one, uses defaults for the first and stops on the second.
        return Success<std::optional<BudgetEntity>>{_budgets.getCurrent()};
    } catch (...) {
        return failureWithCause(QStringLiteral("Failed to fetch budget"));
    }
}

Result<BudgetCycle> BudgetRepositoryImpl::getCycleAt(const QDateTime& instant) {
    const Result<std::optional<BudgetEntity>> current = getCurrent();
    if (current.isFailure()) return Failure(current.message());
    try {
        const std::optional<BudgetEntity>& budget = current.value();
        // Without a record the cycle is worked out with start day 1 and no last-day rule.
        return Success<BudgetCycle>{BudgetPeriodResolver::cycleContaining(instant, budget ? budget->startDay : 1,
                                                                          budget && budget->useLastDayOfMonth)};
    } catch (...) {
        return failureWithCause(QStringLiteral("Failed to fetch cycle at date"));
    }
}

Result<BudgetCycle> BudgetRepositoryImpl::getCycleForMonth(int year, int month) {
    const Result<std::optional<BudgetEntity>> current = getCurrent();
    // A failed read is tolerated here because it only affects the choice of day; getCycleAt reads
    // the record again and reports a failure itself.
    const std::optional<BudgetEntity> budget = current.isSuccess() ? current.value() : std::nullopt;
    const int daysInMonth = QDate(year, month, 1).daysInMonth();
    // Capped to the month's length to keep the date valid: start day 31 in a 30-day month gives
    // min(31, 30) = 30. With the last-day flag set, startDay is not used at all.
    const int day = budget && budget->useLastDayOfMonth ? daysInMonth : std::min(budget ? budget->startDay : 1, daysInMonth);
    return getCycleAt(QDate(year, month, day).startOfDay());
}

Result<qint64> BudgetRepositoryImpl::getBudgetForCycle(const BudgetCycle& cycle, const QDateTime& now) {
    // The running cycle follows the record directly, so history is not consulted. No record, or a
    // record without an amount, counts as 0.
    if (cycle.contains(now)) {
        const Result<std::optional<BudgetEntity>> current = getCurrent();
        if (current.isFailure()) return current.failure();
        return Success<qint64>{current.value() ? current.value()->monthlyBudget.value_or(0) : 0};
    }
    try {
        // The amount in force on the cycle's last local date stands for the whole cycle. A change
        // halfway through therefore applies to all of it, and the amount before the change is not
        // reported.
        if (const std::optional<BudgetHistoryEntity> entry = _history.getBudgetAtDate(cycle.end.toLocalTime().date()))
            return Success<qint64>{entry->budget};
        return fallbackBudgetForPeriodEnd(cycle.end);
    } catch (...) {
        return failureWithCause(QStringLiteral("Failed to fetch cycle budget"));
    }
}

Result<qint64> BudgetRepositoryImpl::getBudgetForMonth(int year, int month) {
    try {
        if (const std::optional<BudgetHistoryEntity> entry = _history.getBudgetForMonth(year, month))
            return Success<qint64>{entry->budget};
        // The end of the month's last day is the same limit getBudgetForMonth searched up to, so
        // the fallback judges the period by the same moment.
        return fallbackBudgetForPeriodEnd(calendar::endOfDay(calendar::lastDayOfMonth(QDate(year, month, 1))));
    } catch (...) {
        return failureWithCause(QStringLiteral("Failed to fetch monthly budget"));
    }
}

// Used when no history row was found by the period's end. It decides whether a budget existed by
// then: if so, or if its beginning is unknown, the current amount is used, otherwise 0. Exceptions
// from the history read are left to the calling method's catch.
Result<qint64> BudgetRepositoryImpl::fallbackBudgetForPeriodEnd(const QDateTime& periodEnd) {
    const Result<std::optional<BudgetEntity>> current = getCurrent();
    if (current.isFailure()) return current.failure();
    const std::optional<BudgetEntity>& budget = current.value();
    std::optional<QDateTime> began = budget ? budget->createdAt : std::nullopt;
    // History is read only when createdAt is missing or too late to settle the matter. A record
    // created on 10 March settles a period ending 31 March at once.
    if (!began || *began > periodEnd) {
        const QList<BudgetHistoryEntity> history = _history.getAll();
        if (!history.isEmpty()) {
            // getAll is ordered newest first, so the last element is the oldest entry.
            const QDateTime oldest = history.last().createdAt;
            if (!began || oldest < *began) began = oldest;
        }
    }
    // With a period ending 31 March, createdAt on 10 May and the oldest entry on 2 April, the
    // beginning becomes 2 April, which is after the period, so the answer is 0.
    if (began && *began > periodEnd) return Success<qint64>{0};
    return Success<qint64>{budget ? budget->monthlyBudget.value_or(0) : 0};
}

Result<QList<BudgetPeriodSettingsEntity>> BudgetRepositoryImpl::getPeriodSettingsAsc() {
    try {
        return Success<QList<BudgetPeriodSettingsEntity>>{_settings.getAllAsc()};
    } catch (...) {
        return failureWithCause(QStringLiteral("Failed to fetch budget period settings"));
    }
}

Result<std::optional<BudgetPeriodSettingsEntity>> BudgetRepositoryImpl::getPeriodSettingsAt(const QDateTime& instant) {
    try {
        return Success<std::optional<BudgetPeriodSettingsEntity>>{_settings.getAt(instant)};
    } catch (...) {
        return failureWithCause(QStringLiteral("Failed to fetch budget period settings"));
    }
}

Result<QList<BudgetCycle>> BudgetRepositoryImpl::listAllCyclesForPicker(const QDateTime& now) {
    return listPickerCycles(now, std::nullopt);
}

Result<QList<BudgetCycle>> BudgetRepositoryImpl::listCyclesOverlapping(const QDateTime& now, const QDateTime& from, const QDateTime& to) {
    return listPickerCycles(now, BudgetCyclePicker::Window{from, to});
}

Result<QList<BudgetCycle>> BudgetRepositoryImpl::listPickerCycles(const QDateTime& now, const std::optional<BudgetCyclePicker::Window>& window) {
    try {
        const QList<BudgetHistoryEntity> history = _history.getAll();
        BudgetCyclePicker::EarliestExpense earliest;
        // The callback is optional. asked and failed let the picker tell three cases apart: no
        // callback, a callback that threw, and one that answered.
        if (_earliestExpenseDate) {
            earliest.asked = true;
            try {
                // Has its own try so that a failing expense lookup does not lose the whole list; a
                // failure in the history read above does end in a Failure.
                earliest.date = _earliestExpenseDate();
            } catch (...) {
                earliest.failed = true;
            }
        }
        BudgetCyclePicker::CurrentSettings settings;
        const Result<std::optional<BudgetEntity>> current = getCurrent();
        // When the record is missing or cannot be read, settings keeps its initial state and the
        // list is still built from the history and the expense date.
        if (current.isSuccess() && current.value()) {
            const BudgetEntity& budget = *current.value();
            settings = {true, budget.monthlyBudget.value_or(0), budget.startDay, budget.useLastDayOfMonth};
        }
        return Success<QList<BudgetCycle>>{window ? BudgetCyclePicker::cyclesOverlapping(history, earliest, settings, now, *window)
                                                  : BudgetCyclePicker::listAllCycles(history, earliest, settings, now)};
    } catch (...) {
        return failureWithCause(QStringLiteral("Failed to list cycles for picker"));
    }
}

VoidResult BudgetRepositoryImpl::save(const BudgetEntity& budget) {
    try {
        _budgets.insert(budget);
        // The history entry has no id, so the database assigns one. A missing amount is recorded
        // as 0, and the start day and flag are kept with it because they shape the cycle as well.
        _history.save(BudgetHistoryEntity{std::nullopt, budget.monthlyBudget.value_or(0), budget.startDay,
                                          budget.useLastDayOfMonth, BudgetTables::now()});
        return ok();
    } catch (...) {
        return Failure(QStringLiteral("Failed to save budget: ") + describeException(std::current_exception()));
    }
}

VoidResult BudgetRepositoryImpl::update(const BudgetEntity& budget) {
    if (!budget.id) return Failure(QStringLiteral("Budget ID is required"));
    try {
        // The old values must be read before the write, as afterwards getCurrent would return the
        // new ones and no change would be seen.
        const std::optional<BudgetEntity> before = _budgets.getCurrent();
        const qint64 previousAmount = before ? before->monthlyBudget.value_or(0) : 0;
        const int previousStartDay = before ? before->startDay : 1;
        const bool previousFlag = before && before->useLastDayOfMonth;
        // Zero changed rows means the id matched nothing; returning here keeps a history entry
        // from being added for an update that did not happen.
        if (_budgets.update(budget) == 0) return Failure(QStringLiteral("Budget not found for update"));
        const qint64 amount = budget.monthlyBudget.value_or(0);
        // Only the amount, start day and last-day flag count. Changing income alone adds no entry;
        // moving the start day from 1 to 25 adds one even with the same amount.
        if (amount != previousAmount || budget.startDay != previousStartDay || budget.useLastDayOfMonth != previousFlag) {
            _history.save(BudgetHistoryEntity{std::nullopt, amount, budget.startDay, budget.useLastDayOfMonth,
                                              BudgetTables::now()});
        }
        return ok();
    } catch (...) {
        return failureWithCause(QStringLiteral("Failed to update budget"));
    }
}

VoidResult BudgetRepositoryImpl::clearBudget() {
    try {
        const std::optional<BudgetEntity> budget = _budgets.getCurrent();
        // Goes through update so that clearing leaves a trace: an amount of 300000 becomes empty,
        // compares as 0, and a history entry of 0 is saved. With nothing to clear, the call
        // succeeds without writing.
        if (budget && budget->id && budget->hasBudget()) return update(budget->withMonthlyBudget(std::nullopt));
        return ok();
    } catch (...) {
        return failureWithCause(QStringLiteral("Failed to clear budget"));
    }
}

VoidResult BudgetRepositoryImpl::savePeriodSettings(const BudgetPeriodSettingsEntity& settings) {
    try {
        // The deletion must come first. It covers live rows effective at or after this date, so
        // run after the insert it would also remove the new row. Earlier settings stay, and the
        // new row replaces what followed.
        _settings.softDeleteFrom(settings.effectiveFrom);
        _settings.insert(settings);
        return ok();
    } catch (...) {
        return failureWithCause(QStringLiteral("Failed to save budget period settings"));
    }
}

}  // namespace quillet
