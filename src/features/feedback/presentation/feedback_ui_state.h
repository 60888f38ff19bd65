#pragma once

#include "features/feedback/domain/app_feedback_type.h"
#include "features/feedback/domain/feedback_submission_receipt.h"

#include <QString>

#include <optional>
#include <variant>

namespace quillet {

// The draft as typed (not trimmed).
struct FeedbackUiEditing {
    AppFeedbackType type = kDefaultFeedbackType;
    QString message;
    QString contactEmail;
    bool contactConsent = false;
    std::optional<QString> errorCode;
    bool operator==(const FeedbackUiEditing&) const = default;
};

struct FeedbackUiSubmitting {
    AppFeedbackType type = kDefaultFeedbackType;
    QString message;
    QString contactEmail;
    bool contactConsent = false;
    bool operator==(const FeedbackUiSubmitting&) const = default;
};

struct FeedbackUiSubmitted {
    FeedbackSubmissionReceipt receipt;
    bool operator==(const FeedbackUiSubmitted&) const = default;
};

struct FeedbackUiFailure {
    AppFeedbackType type = kDefaultFeedbackType;
    QString message;
    QString contactEmail;
    bool contactConsent = false;
    std::optional<QString> errorCode;
    bool operator==(const FeedbackUiFailure&) const = default;
};

// The feedback form's state: one of the four variants, with the values the
// form reads in every one of them.
class FeedbackUiState {
public:
    using Variant = std::variant<FeedbackUiEditing, FeedbackUiSubmitting, FeedbackUiSubmitted, FeedbackUiFailure>;

    FeedbackUiState() = default;
    FeedbackUiState(FeedbackUiEditing state) : _variant(std::move(state)) {}
    FeedbackUiState(FeedbackUiSubmitting state) : _variant(std::move(state)) {}
    FeedbackUiState(FeedbackUiSubmitted state) : _variant(std::move(state)) {}
    FeedbackUiState(FeedbackUiFailure state) : _variant(std::move(state)) {}

    const Variant& variant() const { return _variant; }
    template <typename T>
    bool is() const { return std::holds_alternative<T>(_variant); }

    // The submitted variant reads as an empty draft of the default type.
    AppFeedbackType currentType() const;
    QString currentMessage() const;
    QString currentContactEmail() const;
    bool currentContactConsent() const;
    std::optional<QString> currentErrorCode() const;
    // Editing or failure, with 1 to 2000 units left after trimming.
    bool canSubmit() const;

    bool operator==(const FeedbackUiState&) const = default;

private:
    Variant _variant;
};

}  // namespace quillet
