#pragma once

#include <exception>
#include <functional>
#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The end of work handed to another thread, told back to the thread that
// awaits it through that thread's event loop. The working thread only posts
// the news: it holds no lock the awaiting thread takes. A QFuture's finish
// holds the future's mutex while it posts and wakes, and on a loaded machine
// the thread that lost its CPU there kept the window's thread asleep on that
// mutex for up to 70 ms at a time.
class WorkDone {
public:
    // Made on the awaiting thread, which runs an event loop.
    WorkDone();
    ~WorkDone();
    WorkDone(const WorkDone&) = delete;
    WorkDone& operator=(const WorkDone&) = delete;

    // For the working thread, called once from any thread: the failure, or
    // none. It outlives this object safely.
    std::function<void(std::exception_ptr)> reporter() const;

    // Ends once reported, and raises the reported failure.
    QCoro::Task<void> wait() const;

private:
    struct State;
    std::shared_ptr<State> _state;
};

}  // namespace quillet
