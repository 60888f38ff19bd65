#pragma once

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

}  // namespace quillet
