#include "platform/threads/work_done.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <utility>

namespace quillet {

struct WorkDone::State {
    // Lives on the awaiting thread: the report is delivered there.
    QObject* context = new QObject;
    // Written before the report is posted, read after it arrived.
    std::exception_ptr failure;
    // The awaiting thread's alone.
    bool reported = false;
    std::coroutine_handle<> waiter;

    ~State() {
        if (context->thread() == QThread::currentThread()) delete context;
        else context->deleteLater();
    }
};

WorkDone::WorkDone() : _state(std::make_shared<State>()) {}

WorkDone::~WorkDone() = default;

std::function<void(std::exception_ptr)> WorkDone::reporter() const {
    return [state = _state](std::exception_ptr failure) {
        state->failure = std::move(failure);
        QMetaObject::invokeMethod(
            state->context,
            [state] {
                state->reported = true;
                if (const std::coroutine_handle<> waiter = std::exchange(state->waiter, {})) waiter.resume();
            },
            Qt::QueuedConnection);
    };
}

QCoro::Task<void> WorkDone::wait() const {
    struct Waiting {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->reported; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { state->waiter = waiter; }
        void await_resume() const {
            if (state->failure) std::rethrow_exception(state->failure);
        }
        // A coroutine destroyed while it waits is not resumed by a late report.
        ~Waiting() { state->waiter = {}; }
    };
    Waiting waiting{_state};
    co_await waiting;
}

}  // namespace quillet
