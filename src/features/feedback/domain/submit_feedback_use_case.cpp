/*
 * Checks a submission against the local rules in a fixed order and, if they pass, sends a trimmed
 * copy through the repository. validate and call both go through normalizedEmail, so the address
 * that was checked is the one that is sent. A failed rule ends the call with its code before the
 * repository is reached.
 */
#include "features/feedback/domain/submit_feedback_use_case.h"

#include "features/feedback/domain/feedback_error_codes.h"

#include <QRegularExpression>

namespace quillet {

namespace {

// One at sign, no white space anywhere (Unicode spaces included) and a full
// stop after the at sign with something on each side of it.
bool looksLikeEmail(const QString& email) {
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(email).hasMatch();
}

}  // namespace

std::optional<QString> SubmitFeedbackUseCase::normalizedEmail(const std::optional<QString>& contactEmail) {
    if (!contactEmail) return std::nullopt;
    QString trimmed = contactEmail->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

std::optional<QString> SubmitFeedbackUseCase::validate(const QString& message, const std::optional<QString>& contactEmail,
                                                       bool contactConsent) {
    const QString trimmed = message.trimmed();
    if (trimmed.isEmpty()) return feedback_errors::kEmptyMessage;
    // Measured after trimming, so white space at the ends uses up none of the limit.
    if (trimmed.size() > feedback_errors::kMaxMessageLength) return feedback_errors::kMessageTooLong;
    const std::optional<QString> email = normalizedEmail(contactEmail);
    // Without an address there is nothing to consent to, so the consent flag is not looked at.
    if (!email) return std::nullopt;
    if (!looksLikeEmail(*email)) return feedback_errors::kInvalidEmail;
    if (!contactConsent) return feedback_errors::kContactConsentRequired;
    return std::nullopt;
}

QCoro::Task<Result<FeedbackSubmissionReceipt>> SubmitFeedbackUseCase::call(FeedbackSubmission submission) const {
    if (auto code = validate(submission.message, submission.contactEmail, submission.contactConsent)) co_return Failure(*code);
    FeedbackSubmission normalized = std::move(submission);
    normalized.message = normalized.message.trimmed();
    normalized.contactEmail = normalizedEmail(normalized.contactEmail);
    normalized.platform = QStringLiteral("desktop");
    normalized.os = QStringLiteral("windows");
    co_return co_await _repository->submit(std::move(normalized));
}

}  // namespace quillet
