#pragma once

#include "base/result.h"
#include "features/feedback/domain/feedback_repository.h"

#include <memory>
#include <optional>

namespace quillet {

// Checks a message locally and hands a normalised copy to the repository;
// a message that fails a rule is never sent.
class SubmitFeedbackUseCase {
public:
    explicit SubmitFeedbackUseCase(std::shared_ptr<FeedbackRepository> repository) : _repository(std::move(repository)) {}

    // The first rule that fails, as an error code; nothing when valid.
    static std::optional<QString> validate(const QString& message, const std::optional<QString>& contactEmail,
                                           bool contactConsent);
    // The e-mail trimmed; none when nothing is left.
    static std::optional<QString> normalizedEmail(const std::optional<QString>& contactEmail);

    QCoro::Task<Result<FeedbackSubmissionReceipt>> call(FeedbackSubmission submission) const;

private:
    std::shared_ptr<FeedbackRepository> _repository;
};

}  // namespace quillet
