#pragma once

#include "features/dashboard/domain/ledger_calendar_source.h"

#include <QMap>

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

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

    int pending() const { return int(_gates.size()); }
    // Lets the oldest (or newest) waiting read go on, up to its build's next read.
    void releaseOldest() { release(0); }
    void releaseLatest() { release(int(_gates.size()) - 1); }
    void releaseAll() {
        while (!_gates.empty()) releaseOldest();
    }

    bool isStrict() const override { return strict; }

    QCoro::Task<Result<BudgetCycle>> cycleAt(QDateTime instant) override {
        GateAwaiter waiting = gate(QStringLiteral("cycleAt"));
        co_await waiting;
        Result<BudgetCycle> answer = cycleAtAnswer(instant);
        co_return answer;
    }
    QCoro::Task<Result<QList<BudgetCycle>>> listCycles(QDateTime) override {
        GateAwaiter waiting = gate(QStringLiteral("listCycles"));
        co_await waiting;
        Result<QList<BudgetCycle>> answer = cycles;
        co_return answer;
    }
    QCoro::Task<Result<std::optional<CalendarBudgetSettings>>> settingsAt(QDateTime instant) override {
        GateAwaiter waiting = gate(QStringLiteral("settingsAt"));
        co_await waiting;
        settingsAskedFor << instant.date();
        Result<std::optional<CalendarBudgetSettings>> answer = settingsOn(instant.date());
        co_return answer;
    }
    QCoro::Task<Result<qint64>> budgetForCycle(BudgetCycle cycle) override {
        GateAwaiter waiting = gate(QStringLiteral("budgetForCycle"));
        co_await waiting;
        budgetAskedFor << cycle;
        Result<qint64> answer = budgetOf(cycle);
        co_return answer;
    }
    QCoro::Task<QSet<int>> paymentDaysInMonth(QDate) override {
        GateAwaiter waiting = gate(QStringLiteral("paymentDaysInMonth"));
        co_await waiting;
        QSet<int> days = paymentDays;
        co_return days;
    }
    QCoro::Task<Result<QList<Expense>>> expensesInRange(QDateTime start, QDateTime end) override {
        GateAwaiter waiting = gate(QStringLiteral("expensesInRange"));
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
    struct Gate {
        std::coroutine_handle<> waiter;
        bool open = false;
    };
    struct GateAwaiter {
        std::shared_ptr<Gate> gate;
        bool await_ready() const { return gate->open; }
        void await_suspend(std::coroutine_handle<> handle) { gate->waiter = handle; }
        void await_resume() const {}
    };
    GateAwaiter gate(const QString& call) {
        ++calls[call];
        auto waiting = std::make_shared<Gate>();
        waiting->open = !held;
        if (held) _gates.push_back(waiting);
        return {waiting};
    }
    void release(int index) {
        if (index < 0 || index >= int(_gates.size())) return;
        std::shared_ptr<Gate> waiting = _gates[size_t(index)];
        _gates.erase(_gates.begin() + index);
        waiting->open = true;
        if (waiting->waiter) waiting->waiter.resume();
    }

    std::vector<std::shared_ptr<Gate>> _gates;
};

}  // namespace quillet::test
