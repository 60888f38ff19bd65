#pragma once

#include "features/budget/domain/budget_repository.h"

#include <QString>

namespace quillet::test {

// A budget repository that answers what the test scripts: the cycle list
// and the current budget, each a success or a failure, counting the calls.
// Everything else fails, so a read nobody scripted shows up.
class ScriptedBudgetRepository final : public BudgetRepository {
public:
    Result<QList<BudgetCycle>> cycles = Success<QList<BudgetCycle>>{{}};
    Result<std::optional<BudgetEntity>> current = Success<std::optional<BudgetEntity>>{std::nullopt};
    int listCalls = 0;
    int currentCalls = 0;

    Result<QList<BudgetCycle>> listAllCyclesForPicker(const QDateTime&) override {
        ++listCalls;
        return cycles;
    }
    Result<std::optional<BudgetEntity>> getCurrent() override {
        ++currentCalls;
        return current;
    }

    Result<BudgetCycle> getCycleAt(const QDateTime&) override { return unscripted(); }
    Result<BudgetCycle> getCycleForMonth(int, int) override { return unscripted(); }
    Result<qint64> getBudgetForCycle(const BudgetCycle&, const QDateTime&) override { return unscripted(); }
    Result<qint64> getBudgetForMonth(int, int) override { return unscripted(); }
    Result<QList<BudgetPeriodSettingsEntity>> getPeriodSettingsAsc() override { return unscripted(); }
    VoidResult save(const BudgetEntity&) override { return unscripted(); }
    VoidResult update(const BudgetEntity&) override { return unscripted(); }
    VoidResult clearBudget() override { return unscripted(); }
    VoidResult savePeriodSettings(const BudgetPeriodSettingsEntity&) override { return unscripted(); }

private:
    static Failure unscripted() { return Failure(QStringLiteral("not scripted")); }
};

// The budget whose cycles start on `startDay`.
inline BudgetEntity budgetStartingOn(int startDay, bool useLastDayOfMonth = false) {
    BudgetEntity budget;
    budget.monthlyBudget = 1000000;
    budget.startDay = startDay;
    budget.useLastDayOfMonth = useLastDayOfMonth;
    return budget;
}

}  // namespace quillet::test
