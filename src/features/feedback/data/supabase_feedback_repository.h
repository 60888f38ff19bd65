/*
 * Passes a submission on to the shared remote data source and returns its task as it is, so the
 * receipt or error code reaches the caller unchanged and nothing is awaited or caught here.
 */
#pragma once

#include "features/feedback/data/feedback_remote_data_source.h"
#include "features/feedback/domain/feedback_repository.h"

#include <memory>

namespace quillet {

// Feedback stored through the hosted backend's function.
class SupabaseFeedbackRepository : public FeedbackRepository {
public:
    explicit SupabaseFeedbackRepository(std::shared_ptr<FeedbackRemoteDataSource> remote) : _remote(std::move(remote)) {}

    QCoro::Task<Result<FeedbackSubmissionReceipt>> submit(FeedbackSubmission submission) override {
        return _remote->submit(std::move(submission));
    }

private:
    std::shared_ptr<FeedbackRemoteDataSource> _remote;
};

}  // namespace quillet
