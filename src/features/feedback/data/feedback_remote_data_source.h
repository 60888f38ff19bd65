#pragma once

#include "base/json.h"
#include "base/result.h"
#include "features/feedback/domain/feedback_submission.h"
#include "features/feedback/domain/feedback_submission_receipt.h"
#include "platform/state/provider.h"

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quillet {

class BackendClient;

// Posts a message to the backend's "submit-feedback" function and turns its
// answer into a receipt or an error code.
class FeedbackRemoteDataSource {
public:
    static inline const QString kFunctionName = QStringLiteral("submit-feedback");
    static constexpr int kTimeoutMs = 15000;

    explicit FeedbackRemoteDataSource(std::shared_ptr<BackendClient> client) : _client(std::move(client)) {}

    QCoro::Task<Result<FeedbackSubmissionReceipt>> submit(FeedbackSubmission submission) const;

    // The receipt in an answer's data ({"feedback": {...}} or the object
    // itself): a non-empty id and a readable creation time, or nothing.
    static std::optional<FeedbackSubmissionReceipt> parseReceiptData(const Json& data);
    // The error code for an answer that is no receipt: the body's own code
    // first, then one by status.
    static QString errorCodeFor(int status, const Json& body);

private:
    std::shared_ptr<BackendClient> _client;
};

extern const Provider<FeedbackRemoteDataSource> feedbackRemoteDataSourceProvider;

}  // namespace quillet
