/*
 * Checks the result type that carries either a value or a failure made of a message and an
 * optional exception pointer. The tests follow such a result through mapping, branching,
 * comparison and conversion to text. The message and the exception are checked separately, because
 * a failure can have the first without the second.
 */
#include "base/error.h"
#include "base/result.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(ResultTest, MapTransformsSuccessAndPassesFailureThroughUntouched) {
    const Result<int> success = Success<int>{20};
    EXPECT_EQ(success.map([](int v) { return QString::number(v * 2); }).value(), QStringLiteral("40"));

    const auto cause = std::make_exception_ptr(Error(QStringLiteral("disk full")));
    const Result<int> failure = Failure(QStringLiteral("Failed to save expense: disk full"), cause);
    // Records whether the mapper ran, since the mapped result alone would not reveal a needless
    // call on a failure.
    bool called = false;
    const Result<QString> mapped = failure.map([&](int) {
        called = true;
        return QString();
    });
    EXPECT_FALSE(called);
    // Stops the test here on a success, because the message and exception read next belong to a
    // failure.
    ASSERT_TRUE(mapped.isFailure());
    EXPECT_EQ(mapped.message(), failure.message());
    EXPECT_EQ(mapped.exception(), cause);
}

TEST(ResultTest, WhenCallsExactlyOneCallbackAndVoidSuccessCarriesNoValue) {
    const VoidResult done = ok();
    const QString seen = done.when([](const QString&, const std::exception_ptr&) { return QStringLiteral("failure"); },
                                   [](const Unit&) { return QStringLiteral("success"); });
    EXPECT_EQ(seen, QStringLiteral("success"));

    const Result<int> failed = Failure(QStringLiteral("Amount must be greater than 0"));
    // Returns the message only when the exception pointer is null, so one comparison proves both
    // that the text arrived and that no exception came with it.
    const QString message = failed.when([](const QString& m, const std::exception_ptr& e) { return e ? QString() : m; },
                                        [](int) { return QStringLiteral("success"); });
    EXPECT_EQ(message, QStringLiteral("Amount must be greater than 0"));
}

TEST(ResultTest, EqualityFollowsValuesMessagesAndExceptionIdentity) {
    EXPECT_EQ(Result<int>(Success<int>{3}), Result<int>(Success<int>{3}));
    EXPECT_NE(Result<int>(Success<int>{3}), Result<int>(Success<int>{4}));
    EXPECT_EQ(Result<int>(Failure(QStringLiteral("x"))), Result<int>(Failure(QStringLiteral("x"))));
    // Two separate exception objects with the same text. Exception pointers compare by the object
    // they refer to, so the failures differ even though their messages match.
    const auto first = std::make_exception_ptr(Error(QStringLiteral("x")));
    const auto second = std::make_exception_ptr(Error(QStringLiteral("x")));
    EXPECT_NE(Result<int>(Failure(QStringLiteral("x"), first)), Result<int>(Failure(QStringLiteral("x"), second)));
    // A success holding 0 and a failure reading "0" must stay apart although they look alike as
    // text.
    EXPECT_NE(Result<int>(Success<int>{0}), Result<int>(Failure(QStringLiteral("0"))));
}

TEST(ResultTest, TextFormsForLogs) {
    const Result<int> success = Success<int>{7};
    EXPECT_EQ(toString<int>(success, [](int v) { return QString::number(v); }), QStringLiteral("Success(7)"));
    const Result<int> bare = Failure(QStringLiteral("Fixed expense not found"));
    EXPECT_EQ(failureText(bare.failure()), QStringLiteral("Failure(Fixed expense not found, null)"));
    try {
        throw Error(QStringLiteral("locked"));
    } catch (...) {
        // Takes no exception argument and picks up the one being handled, so it has to be called
        // inside a catch block.
        const Failure caught = failureFromCurrent(QStringLiteral("Failed to save income: "));
        EXPECT_EQ(caught.message, QStringLiteral("Failed to save income: locked"));
        EXPECT_EQ(failureText(caught), QStringLiteral("Failure(Failed to save income: locked, locked)"));
    }
}

}  // namespace
}  // namespace quillet
