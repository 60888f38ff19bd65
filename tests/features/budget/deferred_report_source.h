/*
 * Stands in for the real source of budget reports in tests. Each override takes the same path: it
 * counts the call, gets a gate from wait, suspends on it if deferred was set, and then reads its
 * answer from a public member. Waiting gates are kept in call order, and the release methods open
 * one and resume its call. As the answer is read after the gate opens, a test may still change it
 * while the call waits.
 */
#pragma once

#include "features/budget/domain/budget_report_source.h"

#include <QMap>

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quillet::test {

// A successful answer, for brevity in tables.
template <typename T>
Success<T> ok(T value) {
    return Success<T>{std::move(value)};
}

// A report source whose answers the test sets, counting every call. While
// `deferred` is set each call waits until the test releases it, so a test
// decides the order in which overlapping loads get their answers.
class DeferredReportSource : public BudgetReportSource {
public:
    // One waiting call; resuming it lets the call read its answer.
    struct Gate {
        std::coroutine_handle<> waiter;
        bool open = false;
    };
    // Copies share the gate, however the task machinery passes it on.
    struct GateAwaiter {
        std::shared_ptr<Gate> gate;
        // An open gate lets the call run on without suspending.
        bool await_ready() const { return gate->open; }
        void await_suspend(std::coroutine_handle<> handle) { gate->waiter = handle; }
        void await_resume() const {}
    };

    // Looked at when a call begins, so clearing it later leaves calls that already wait where they
    // are until they are released.
    bool deferred = false;
    QMap<QString, int> calls;

    Result<QList<BudgetCycle>> cycles = ok(QList<BudgetCycle>{});
    // A function rather than a fixed value, so the answer can depend on the cycle asked for. It
    // runs after the gate opens.
    std::function<Result<MonthlyReviewEntity>(const BudgetCycle&)> review = [](const BudgetCycle&) {
        return Result<MonthlyReviewEntity>(ok(MonthlyReviewEntity{}));
    };
    Result<std::optional<QSet<QString>>> included = ok(std::optional<QSet<QString>>{});
    Result<QList<Category>> categories = ok(QList<Category>{});
    Result<QList<CategoryBudgetEntity>> categoryBudgets = ok(QList<CategoryBudgetEntity>{});
    Result<QList<CustomBudgetEntity>> customBudgets = ok(QList<CustomBudgetEntity>{});
    std::function<Result<std::optional<CustomBudgetStatusEntity>>(const QString&, const std::optional<QDateTime>&)> status =
        [](const QString&, const std::optional<QDateTime>&) {
            return Result<std::optional<CustomBudgetStatusEntity>>(ok(std::optional<CustomBudgetStatusEntity>{}));
        };
    Result<QList<CustomBudgetRolloverEntry>> history = ok(QList<CustomBudgetRolloverEntry>{});
    Result<CustomBudgetPeriodSpending> spending = ok(CustomBudgetPeriodSpending{});
    // Filled before the call waits, so the order is that of the calls and not of their answers. A
    // call without now adds an invalid QDateTime.
    std::vector<QDateTime> statusDays;  // the `now` of every status call

    int pending() const { return int(_gates.size()); }
    // Lets the newest waiting call go on (and whatever it starts, up to its next wait).
    void releaseLatest() { release(int(_gates.size()) - 1); }
    void releaseOldest() { release(0); }
    // Lets every call go on until none waits.
    void releaseAll() {
        while (!_gates.empty()) releaseOldest();
    }

    QCoro::Task<Result<QList<BudgetCycle>>> listCycles(QDateTime) override {
        GateAwaiter gate = wait(QStringLiteral("listCycles"));
        co_await gate;
        auto answer = cycles;
        co_return answer;
    }
    // The cycle is taken by value and so lives in the coroutine frame; a reference could dangle
    // while the call waits.
    QCoro::Task<Result<MonthlyReviewEntity>> getReview(BudgetCycle cycle) override {
        GateAwaiter gate = wait(QStringLiteral("getReview"));
        co_await gate;
        auto answer = review(cycle);
        co_return answer;
    }
    QCoro::Task<Result<std::optional<QSet<QString>>>> getIncludedCategoryIds(BudgetCycle) override {
        GateAwaiter gate = wait(QStringLiteral("getIncludedCategoryIds"));
        co_await gate;
        auto answer = included;
        co_return answer;
    }
    QCoro::Task<Result<QList<Category>>> getCategories() override {
        GateAwaiter gate = wait(QStringLiteral("getCategories"));
        co_await gate;
        auto answer = categories;
        co_return answer;
    }
    QCoro::Task<Result<QList<CategoryBudgetEntity>>> getCategoryBudgets(BudgetCycle) override {
        GateAwaiter gate = wait(QStringLiteral("getCategoryBudgets"));
        co_await gate;
        auto answer = categoryBudgets;
        co_return answer;
    }
    QCoro::Task<Result<QList<CustomBudgetEntity>>> getCustomBudgets() override {
        GateAwaiter gate = wait(QStringLiteral("getCustomBudgets"));
        co_await gate;
        auto answer = customBudgets;
        co_return answer;
    }
    QCoro::Task<Result<std::optional<CustomBudgetStatusEntity>>> getCustomStatus(QString id, std::optional<QDateTime> now) override {
        statusDays.push_back(now.value_or(QDateTime()));
        GateAwaiter gate = wait(QStringLiteral("getCustomStatus"));
        co_await gate;
        auto answer = status(id, now);
        co_return answer;
    }
    QCoro::Task<Result<CustomBudgetPeriodSpending>> getPeriodSpending(QStringList, QDateTime, QDateTime) override {
        GateAwaiter gate = wait(QStringLiteral("getPeriodSpending"));
        co_await gate;
        auto answer = spending;
        co_return answer;
    }
    QCoro::Task<Result<QList<CustomBudgetRolloverEntry>>> getCustomRolloverHistory(QString) override {
        GateAwaiter gate = wait(QStringLiteral("getCustomRolloverHistory"));
        co_await gate;
        auto answer = history;
        co_return answer;
    }

private:
    GateAwaiter wait(const QString& call) {
        ++calls[call];
        auto gate = std::make_shared<Gate>();
        // Without deferred the gate is open from the start and stays off the list, so pending does
        // not count it.
        gate->open = !deferred;
        if (deferred) _gates.push_back(gate);
        return {gate};
    }
    void release(int index) {
        // An index out of range is ignored, so a release when nothing waits does nothing:
        // releaseLatest then passes -1.
        if (index < 0 || index >= int(_gates.size())) return;
        std::shared_ptr<Gate> gate = _gates[size_t(index)];
        // Taken off the list before resuming, because the call runs on inside resume and may set
        // off new calls that append to the list. The local pointer keeps the gate alive meanwhile.
        _gates.erase(_gates.begin() + index);
        gate->open = true;
        // The waiter is null if the call has not suspended yet; the open flag then lets it pass
        // when it gets there.
        if (gate->waiter) gate->waiter.resume();
    }

    std::vector<std::shared_ptr<Gate>> _gates;
};

}  // namespace quillet::test
