#pragma once

#include "base/result.h"
#include "base/shared_task.h"
#include "features/expense/domain/fixed_expense_deactivation_marker.h"
#include "models/expense.h"
#include "models/fixed_expense.h"

#include <QDate>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillet {

class ExpenseRepository;
class FixedExpenseRepository;
class Preferences;

// Turns the active fixed-expense templates into expenses: each month from the
// current one to eleven months ahead holds one registration per template,
// dated on its payment day. A registration's cloud id is derived from the
// template and the month, so every device (and every retry) recognises a
// month that is already registered, and one the user deleted stays deleted.
// Templates switched off elsewhere have their registrations from tomorrow
// on withdrawn, and brought back when they are switched on again.
class FixedExpenseAutoRegistrationService : public std::enable_shared_from_this<FixedExpenseAutoRegistrationService> {
public:
    // Without preferences there are no deactivation markers.
    FixedExpenseAutoRegistrationService(std::shared_ptr<FixedExpenseRepository> fixedExpenses,
                                        std::shared_ptr<ExpenseRepository> expenses,
                                        std::shared_ptr<Preferences> preferences);

    // The number of expenses registered. A call while a run is under way
    // shares that run's result and starts nothing.
    QCoro::Task<Result<int>> registerMonthlyFixedExpenses();
    // The number of registrations withdrawn from tomorrow 00:00 on; stores
    // the deactivation marker first unless there is one.
    Result<int> cancelFutureRegistrations(const FixedExpense& fixedExpense);
    // Brings withdrawn registrations back; the template as stored afterwards
    // (months that passed meanwhile become skipped months).
    Result<FixedExpense> restoreFutureRegistrations(const FixedExpense& fixedExpense);

    // UUID v5 in the DNS namespace of "<fixed expense id>:<yyyy>-<MM>".
    static QString autoRegCloudIdFor(const QString& fixedExpenseId, int year, int month);
    // The expense registered for a template in a month.
    static Expense registrationFor(const FixedExpense& fixedExpense, int year, int month, const Instant& now);

private:
    QCoro::Task<Result<int>> run();
    // The months due of every template, saved together.
    QCoro::Task<int> registerMonths(QList<FixedExpense> templates, QDate firstMonth, Instant now);
    void sweepInactive();

    std::shared_ptr<FixedExpenseRepository> _fixedExpenses;
    std::shared_ptr<ExpenseRepository> _expenses;
    FixedExpenseDeactivationMarkers _markers;
    std::optional<SharedTask<Result<int>>> _runInFlight;
};

}  // namespace quillet
