#include "features/sync/data/push_slot_gate.h"

#include <QMetaObject>

namespace quillet {

PushSlotGate::~PushSlotGate() {
    // A waiter that was never resumed is abandoned rather than resumed into
    // a service that is going away.
    _waiting.clear();
}

bool PushSlotGate::tryTake() {
    if (_free <= 0 || !_waiting.empty()) return false;
    --_free;
    ++_inUse;
    return true;
}

void PushSlotGate::release() {
    if (_waiting.empty()) {
        ++_free;
        --_inUse;
        return;
    }
    // The slot passes straight to the waiter, so nobody can take it between.
    const std::coroutine_handle<> next = _waiting.front();
    _waiting.pop_front();
    QMetaObject::invokeMethod(this, [next] { next.resume(); }, Qt::QueuedConnection);
}

}  // namespace quillet
