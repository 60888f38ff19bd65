#pragma once

#include <functional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// Runs `work` on the global thread pool while the awaiting coroutine lets
// its thread's event loop run; the task ends with the work and passes its
// exception on. For pure work over data the caller hands over (sorting or
// splitting a large reply), which touches nothing of the caller's thread.
QCoro::Task<void> runOnPool(std::function<void()> work);

}  // namespace quillet
