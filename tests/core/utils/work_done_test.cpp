/*
 * Follows a result from another thread back to the coroutine that awaits it, first through
 * runOnPool and then through WorkDone with a plain thread. Success has to resume the awaiting
 * thread, and an exception has to surface there with its message.
 */
#include "core/utils/work_done.h"

#include "base/error.h"
#include "core/utils/pool_work.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quillet {
namespace {

TEST(WorkDoneTest, PoolWorkEndsOnTheAwaitingThreadAfterTheWork) {
    // Atomic because the pool thread writes it and the test thread reads it.
    std::atomic<QThread*> worker = nullptr;
    QThread* resumedOn = nullptr;
    auto running = [&]() -> QCoro::Task<void> {
        co_await runOnPool([&] { worker = QThread::currentThread(); });
        resumedOn = QThread::currentThread();
    };
    test::awaitTask(running());
    EXPECT_NE(worker.load(), nullptr);
    EXPECT_NE(worker.load(), QCoreApplication::instance()->thread());
    EXPECT_EQ(resumedOn, QCoreApplication::instance()->thread());
}

TEST(WorkDoneTest, TheWorkersFailureReachesTheAwaitingCoroutine) {
    try {
        test::awaitTask(runOnPool([] { throw Error(QStringLiteral("no room")); }));
        FAIL() << "the failure was lost";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), QStringLiteral("no room"));
    }
}

TEST(WorkDoneTest, AReportBeforeTheWaitIsKeptForIt) {
    const WorkDone done;
    // join() returns after the report was made, so the wait below surely starts late. A null
    // exception pointer reports success.
    std::thread([report = done.reporter()] { report(nullptr); }).join();
    test::awaitTask(done.wait());  // ends instead of waiting forever

    const WorkDone failed;
    std::thread([report = failed.reporter()] { report(std::make_exception_ptr(Error(QStringLiteral("closing")))); }).join();
    EXPECT_THROW(test::awaitTask(failed.wait()), Error);
}

}  // namespace
}  // namespace quillet
