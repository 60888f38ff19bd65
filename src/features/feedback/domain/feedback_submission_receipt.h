#pragma once

#include <QString>

namespace quillet {

// The backend's acknowledgement of one stored message.
struct FeedbackSubmissionReceipt {
    QString feedbackId;

    bool operator==(const FeedbackSubmissionReceipt&) const = default;
};

}  // namespace quillet
