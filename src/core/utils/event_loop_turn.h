#pragma once

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// Lets the event loop run once before the awaiting coroutine goes on: long
// local work (writing a hundred thousand pulled rows) awaits it between
// batches so that the window keeps painting and taking input. It waits for
// no time at all, so it does not go through the product clock.
QCoro::Task<void> nextEventLoopTurn();

// nextEventLoopTurn for work of an object that may be destroyed during the
// turn (the application closing under a pull): when `owner` has expired by
// then, the work ends there, its coroutines left suspended, rather than go on
// over freed state.
QCoro::Task<void> nextEventLoopTurnWhileAlive(std::weak_ptr<const void> owner);

}  // namespace quillet
