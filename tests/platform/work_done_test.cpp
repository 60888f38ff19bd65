/*
 * Checks waiting in a coroutine for work done on another thread. The worker calls a reporter with
 * a null exception pointer for success or with an exception for failure, and wait() then ends or
 * throws on the awaiting side, even if the report came first.
 */
#include "platform/threads/work_done.h"

#include "base/error.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quillet {
namespace {

TEST(WorkDoneTest, TheAwaitingCoroutineGoesOnOnItsOwnThreadAfterTheReport) {
    const WorkDone done;
    std::atomic<bool> worked = false;
    std::thread worker;
    QThread* resumedOn = nullptr;
    auto awaiting = [&]() -> QCoro::Task<void> {
        worker = std::thread([&worked, report = done.reporter()] {
            worked = true;
            report(nullptr);
        });
        QCoro::Task<void> waiting = done.wait();
        co_await std::move(waiting);
        resumedOn = QThread::currentThread();
    };
    test::awaitTask(awaiting());
    // The thread must be joined before it leaves scope, since destroying a joinable std::thread
    // ends the program.
    worker.join();
    EXPECT_TRUE(worked);
    EXPECT_EQ(resumedOn, QCoreApplication::instance()->thread());
}

TEST(WorkDoneTest, AReportedFailureIsRaisedAndAReportBeforeTheWaitIsKept) {
    const WorkDone succeeded;
    // join() returns only after the report was made, so the wait below surely starts later.
    std::thread([report = succeeded.reporter()] { report(nullptr); }).join();
    test::awaitTask(succeeded.wait());  // ends instead of waiting forever

    const WorkDone failed;
    std::thread([report = failed.reporter()] { report(std::make_exception_ptr(Error(QStringLiteral("closing")))); }).join();
    try {
        test::awaitTask(failed.wait());
        FAIL() << "the failure was lost";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), QStringLiteral("closing"));
    }
}

}  // namespace
}  // namespace quillet
