#pragma once

#include <QMap>
#include <QString>

#include <coroutine>
#include <memory>
#include <vector>

namespace quillet::test {

// Counts a fake's calls by name and, while `held` is set, keeps each call
// waiting until the test releases it, so that a test decides the order in
// which overlapping loads get their answers.
class HeldCalls {
public:
    struct Gate {
        std::coroutine_handle<> waiter;
        bool open = false;
    };
    // Copies share the gate, however the task machinery passes it on.
    struct Awaiter {
        std::shared_ptr<Gate> gate;
        bool await_ready() const { return gate->open; }
        void await_suspend(std::coroutine_handle<> handle) { gate->waiter = handle; }
        void await_resume() const {}
    };

    bool held = false;
    QMap<QString, int> calls;

    // Await the result in a named local: `Awaiter gate = wait("x"); co_await gate;`.
    Awaiter wait(const QString& call) {
        ++calls[call];
        auto gate = std::make_shared<Gate>();
        gate->open = !held;
        if (held) _gates.push_back(gate);
        return {gate};
    }

    int pending() const { return int(_gates.size()); }
    // Lets the oldest (newest) waiting call go on, up to its caller's next wait.
    void releaseOldest() { release(0); }
    void releaseLatest() { release(int(_gates.size()) - 1); }
    void releaseAll() {
        while (!_gates.empty()) releaseOldest();
    }

private:
    void release(int index) {
        if (index < 0 || index >= int(_gates.size())) return;
        std::shared_ptr<Gate> gate = _gates[size_t(index)];
        _gates.erase(_gates.begin() + index);
        gate->open = true;
        if (gate->waiter) gate->waiter.resume();
    }

    std::vector<std::shared_ptr<Gate>> _gates;
};

}  // namespace quillet::test
