#pragma once

#include <QString>

namespace quillet::feedback_access {

enum class FeedbackCaller { signedOut, user };
enum class FeedbackOp { read, insert };

// What a caller of the REST interface gets from the stored feedback, in the
// development backend and in the hosted schema alike: rows seen or written,
// and the refusal's code.
struct FeedbackAccessCase {
    FeedbackCaller caller;
    FeedbackOp op;
    int rows;
    const char* code;
};

inline constexpr FeedbackAccessCase kFeedbackAccessCases[] = {
    {FeedbackCaller::signedOut, FeedbackOp::read, 0, ""},
    {FeedbackCaller::signedOut, FeedbackOp::insert, 0, "42501"},
    {FeedbackCaller::user, FeedbackOp::read, 0, ""},
    {FeedbackCaller::user, FeedbackOp::insert, 0, "42501"},
};

}  // namespace quillet::feedback_access
