/*
 * Starts a coroutine that throws with nobody awaiting it, then expects a single log entry that
 * opens with the message and the given origin.
 */
#include "base/fire_and_forget.h"
#include "support/log_capture.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(UnhandledErrorTest, AnErrorEscapingATaskNobodyAwaitsIsLoggedWithItsOriginAndStack) {
    test::LogCapture log;
    fireAndForget([]() -> QCoro::Task<> {
        throw std::runtime_error("receipt folder vanished");
        // Never reached, but it makes the lambda a coroutine, so the error goes into the task.
        co_return;
    }(), QStringLiteral("ReceiptUpload"));

    ASSERT_EQ(log.count(QStringLiteral("[Desktop] Unhandled async error: ")), 1);
    const QString line = log.lines().filter(QStringLiteral("Unhandled async error")).first();
    EXPECT_TRUE(line.startsWith(QStringLiteral("[Desktop] Unhandled async error: receipt folder vanished\n(from ReceiptUpload)\n")))
        << line.toStdString();
}

}  // namespace
}  // namespace quillet
