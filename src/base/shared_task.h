#pragma once

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quillet {

// One running task whose result several callers await. A QCoro::Task has a
// single owner, so the task is started here and every `co_await` on a copy
// of the SharedTask gets a copy of the same result (or the same exception).
// Waiters resume on the thread that finishes the task, in the order they
// arrived. T must be copyable.
template <typename T>
class SharedTask {
    struct State {
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    explicit SharedTask(QCoro::Task<T> task) : _state(std::make_shared<State>()) {
        // Tasks start eagerly and outlive their handle; the frame keeps the state.
        [[maybe_unused]] auto running = run(std::move(task), _state);
    }

    bool isDone() const { return _state->done; }
    // The same run: copies share their state.
    bool operator==(const SharedTask& other) const { return _state == other._state; }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
        T await_resume() const {
            if (state->error) std::rethrow_exception(state->error);
            return *state->value;
        }
    };
    Awaiter operator co_await() const { return Awaiter{_state}; }

private:
    static QCoro::Task<void> run(QCoro::Task<T> task, std::shared_ptr<State> state) {
        try {
            T value = co_await std::move(task);
            state->value.emplace(std::move(value));
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
        const std::vector<std::coroutine_handle<>> waiters = std::exchange(state->waiters, {});
        for (const std::coroutine_handle<> waiter : waiters) waiter.resume();
    }

    std::shared_ptr<State> _state;
};

}  // namespace quillet
