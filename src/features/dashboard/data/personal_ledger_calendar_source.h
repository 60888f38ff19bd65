#pragma once

#include "base/shared_task.h"
#include "features/budget/domain/budget_period_settings_timeline.h"
#include "features/dashboard/domain/ledger_calendar_source.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

namespace quillet {

class BudgetRepository;
class ExpenseRepository;
class FixedExpenseService;
class Ref;

// The personal ledger's calendar source over the expense and budget
// repositories. It reads the period settings once and resolves each instant
// once, so a source is made for one month's build (or one data version) and
// its caches never outlive the data they were read from.
class PersonalLedgerCalendarSource final : public LedgerCalendarSource {
public:
    using FixedExpenseServiceGetter = std::function<std::shared_ptr<FixedExpenseService>()>;

    PersonalLedgerCalendarSource(std::shared_ptr<ExpenseRepository> expenses, std::shared_ptr<BudgetRepository> budgets,
                                 FixedExpenseServiceGetter fixedExpenses);

    QCoro::Task<Result<BudgetCycle>> cycleAt(QDateTime instant) override;
    QCoro::Task<Result<QList<BudgetCycle>>> listCycles(QDateTime now) override;
    QCoro::Task<Result<QList<BudgetCycle>>> listCyclesOverlapping(QDateTime now, QDateTime from, QDateTime to) override;
    // Never a Failure: settings that cannot be read count as none.
    QCoro::Task<Result<std::optional<CalendarBudgetSettings>>> settingsAt(QDateTime instant) override;
    QCoro::Task<Result<qint64>> budgetForCycle(BudgetCycle cycle) override;
    // min(payment day, days of the month) of the active fixed expenses that
    // count for the budget and do not skip the month; what was gathered
    // before an error when one happens.
    QCoro::Task<QSet<int>> paymentDaysInMonth(QDate month) override;
    QCoro::Task<Result<QList<Expense>>> expensesInRange(QDateTime start, QDateTime end) override;
    // Only the columns the sums read.
    QCoro::Task<Result<QList<DaySpendingEntry>>> spendingInRange(QDateTime start, QDateTime end) override;

private:
    using SettingsTimeline = std::shared_ptr<const BudgetPeriodSettingsTimeline>;
    SharedTask<SettingsTimeline> settingsTimeline();

    std::shared_ptr<ExpenseRepository> _expenses;
    std::shared_ptr<BudgetRepository> _budgets;
    FixedExpenseServiceGetter _fixedExpenses;
    // The one load of the period settings, shared by every caller.
    std::optional<SharedTask<SettingsTimeline>> _settings;
    QHash<qint64, std::optional<BudgetPeriodSettingsEntity>> _settingsByInstant;  // ms since the epoch
};

// The personal source for a provider: the watched expense and budget
// repositories, and the fixed-expense service read from the container when
// payment days are first asked for.
std::shared_ptr<PersonalLedgerCalendarSource> personalLedgerCalendarSourceFrom(Ref& ref);

}  // namespace quillet
