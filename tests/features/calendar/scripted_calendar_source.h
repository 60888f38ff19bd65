#pragma once

#include "features/dashboard/domain/ledger_calendar_source.h"
#include "support/held_calls.h"

#include <QMap>

#include <functional>

namespace quillet::test {

// A calendar source whose answers a test writes: cycles, settings by date,
// budgets by cycle, payment days and a ledger of expenses read by whole days.
// It counts its calls, can fail any of them, and can hold every read until
// the test releases it.
class ScriptedCalendarSource : public LedgerCalendarSource {
public:
    bool strict = false;
    Result<QList<BudgetCycle>> cycles = Success<QList<BudgetCycle>>{{}};
    std::function<Result<BudgetCycle>(const QDateTime&)> cycleAtAnswer = [](const QDateTime&) -> Result<BudgetCycle> {
        return Failure(QStringLiteral("No budget cycle"));
    };
    std::function<Result<std::optional<CalendarBudgetSettings>>(const QDate&)> settingsOn =
        [](const QDate&) -> Result<std::optional<CalendarBudgetSettings>> {
        return Success<std::optional<CalendarBudgetSettings>>{std::nullopt};
    };
    std::function<Result<qint64>(const BudgetCycle&)> budgetOf = [](const BudgetCycle&) -> Result<qint64> {
        return Success<qint64>{0};
    };
    QSet<int> paymentDays;
    QList<Expense> expenses;
    // A range read that this answers true for fails.
    std::function<bool(const QDateTime& start, const QDateTime& end)> failRange;
    bool held = false;  // reads wait until the test releases them

    QMap<QString, int> calls;
    QList<BudgetCycle> budgetAskedFor;
    QList<QDate> settingsAskedFor;

    int pending() const { return _gates.pending(); }
    // Lets the oldest (or newest) waiting read go on, up to its build's next read.
    void releaseOldest() { _gates.releaseOldest(); }
    void releaseLatest() { _gates.releaseLatest(); }
    void releaseAll() { _gates.releaseAll(); }

    bool isStrict() const override { return strict; }

    QCoro::Task<Result<BudgetCycle>> cycleAt(QDateTime instant) override {
        HeldCalls::Awaiter waiting = gate(QStringLiteral("cycleAt"));
        co_await waiting;
        Result<BudgetCycle> answer = cycleAtAnswer(instant);
        co_return answer;
    }
    QCoro::Task<Result<QList<BudgetCycle>>> listCycles(QDateTime) override {
        HeldCalls::Awaiter waiting = gate(QStringLiteral("listCycles"));
        co_await waiting;
        Result<QList<BudgetCycle>> answer = cycles;
        co_return answer;
    }
    QCoro::Task<Result<std::optional<CalendarBudgetSettings>>> settingsAt(QDateTime instant) override {
        HeldCalls::Awaiter waiting = gate(QStringLiteral("settingsAt"));
        co_await waiting;
        settingsAskedFor << instant.date();
        Result<std::optional<CalendarBudgetSettings>> answer = settingsOn(instant.date());
        co_return answer;
    }
    QCoro::Task<Result<qint64>> budgetForCycle(BudgetCycle cycle) override {
        HeldCalls::Awaiter waiting = gate(QStringLiteral("budgetForCycle"));
        co_await waiting;
        budgetAskedFor << cycle;
        Result<qint64> answer = budgetOf(cycle);
        co_return answer;
    }
    QCoro::Task<QSet<int>> paymentDaysInMonth(QDate) override {
        HeldCalls::Awaiter waiting = gate(QStringLiteral("paymentDaysInMonth"));
        co_await waiting;
        QSet<int> days = paymentDays;
        co_return days;
    }
    QCoro::Task<Result<QList<Expense>>> expensesInRange(QDateTime start, QDateTime end) override {
        HeldCalls::Awaiter waiting = gate(QStringLiteral("expensesInRange"));
        co_await waiting;
        if (failRange && failRange(start, end)) co_return Failure(QStringLiteral("expenses unreadable"));
        QList<Expense> found;
        for (const Expense& expense : expenses) {
            const QDate day = QDateTime::fromMSecsSinceEpoch(expense.date).date();
            if (day >= start.date() && day <= end.date()) found << expense;
        }
        co_return Success<QList<Expense>>{found};
    }

    // "listCycles" fails every call of that name with `message`.
    void failAll(const QString& operation, const QString& message) {
        if (operation == QLatin1String("listCycles")) cycles = Failure(message);
        if (operation == QLatin1String("settingsAt"))
            settingsOn = [message](const QDate&) -> Result<std::optional<CalendarBudgetSettings>> { return Failure(message); };
        if (operation == QLatin1String("budgetForCycle"))
            budgetOf = [message](const BudgetCycle&) -> Result<qint64> { return Failure(message); };
        if (operation == QLatin1String("expensesInRange")) failRange = [](const QDateTime&, const QDateTime&) { return true; };
    }

private:
    HeldCalls::Awaiter gate(const QString& call) {
        _gates.held = held;
        HeldCalls::Awaiter awaiter = _gates.wait(call);
        calls = _gates.calls;
        return awaiter;
    }

    HeldCalls _gates;
};

}  // namespace quillet::test
