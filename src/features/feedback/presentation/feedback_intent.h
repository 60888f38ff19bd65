/*
 * Defines one plain value per user action on the form. The four change intents carry the field's
 * whole new value and not a difference, while submitting and resetting carry no data.
 */
#pragma once

#include "features/feedback/domain/app_feedback_type.h"

#include <QString>

#include <variant>

namespace quillet {

struct FeedbackTypeChanged {
    AppFeedbackType type;
};
struct FeedbackMessageChanged {
    QString message;
};
struct FeedbackContactEmailChanged {
    QString contactEmail;
};
struct FeedbackContactConsentChanged {
    bool contactConsent;
};
struct FeedbackSubmitted {};
struct FeedbackResetRequested {};

// What the feedback form sends its view model.
using FeedbackIntent = std::variant<FeedbackTypeChanged, FeedbackMessageChanged, FeedbackContactEmailChanged,
                                    FeedbackContactConsentChanged, FeedbackSubmitted, FeedbackResetRequested>;

}  // namespace quillet
