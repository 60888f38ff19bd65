#pragma once

#include <QObject>

#include <coroutine>
#include <deque>

namespace quillet {

// Lets a fixed number of pushes talk to the backend at once; the others wait
// in the order they came. Without it a burst of writes puts every request on
// the wire at the same moment: the network layer queues them behind a few
// connections while each one's time limit already runs, so the later ones
// time out without the backend ever seeing them.
class PushSlotGate : public QObject {
public:
    // (Not named "slots": Qt defines that word away.)
    explicit PushSlotGate(int capacity, QObject* parent = nullptr) : QObject(parent), _free(capacity) {}
    ~PushSlotGate() override;

    struct Acquire {
        PushSlotGate* gate;
        bool await_ready() const { return gate->tryTake(); }
        void await_suspend(std::coroutine_handle<> waiter) { gate->_waiting.push_back(waiter); }
        void await_resume() const {}
    };
    // co_await gate.acquire(); ...; gate.release();
    Acquire acquire() { return Acquire{this}; }
    // Hands the slot to the longest waiter (resumed on the next turn of the
    // event loop, not inside the caller), or frees it.
    void release();

    int inUse() const { return _inUse; }
    int waiting() const { return int(_waiting.size()); }

private:
    bool tryTake();

    int _free;
    int _inUse = 0;
    std::deque<std::coroutine_handle<>> _waiting;
};

// Holds a slot for one scope.
class PushSlot {
public:
    explicit PushSlot(PushSlotGate& gate) : _gate(gate) {}
    ~PushSlot() { _gate.release(); }
    PushSlot(const PushSlot&) = delete;
    PushSlot& operator=(const PushSlot&) = delete;

private:
    PushSlotGate& _gate;
};

}  // namespace quillet
