#pragma once

#include "base/result.h"
#include "features/feedback/domain/feedback_submission.h"
#include "features/feedback/domain/feedback_submission_receipt.h"

#include <qcoro/qcorotask.h>

namespace quillet {

// Where feedback messages go. Every failure comes back as a Failure whose
// message is an error code; nothing is thrown.
class FeedbackRepository {
public:
    virtual ~FeedbackRepository() = default;
    virtual QCoro::Task<Result<FeedbackSubmissionReceipt>> submit(FeedbackSubmission submission) = 0;
};

}  // namespace quillet
