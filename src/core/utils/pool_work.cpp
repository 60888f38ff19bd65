#include "core/utils/pool_work.h"

#include "platform/threads/work_done.h"

#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <exception>

namespace quillet {

QCoro::Task<void> runOnPool(std::function<void()> work) {
    const WorkDone done;
    QThreadPool::globalInstance()->start([report = done.reporter(), work = std::move(work)] {
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        report(failure);
    });
    // Named, not a temporary of the awaited call: GCC 12 destroys those twice.
    QCoro::Task<void> waiting = done.wait();
    co_await std::move(waiting);
}

}  // namespace quillet
