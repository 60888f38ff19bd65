#pragma once

#include <QString>

namespace quillet::feedback_errors {

// The codes a failed submission carries as its failure message.
inline const QString kEmptyMessage = QStringLiteral("empty_message");
inline const QString kMessageTooLong = QStringLiteral("message_too_long");
inline const QString kInvalidEmail = QStringLiteral("invalid_email");
inline const QString kContactConsentRequired = QStringLiteral("contact_consent_required");
inline const QString kRateLimited = QStringLiteral("rate_limited");
inline const QString kNetwork = QStringLiteral("network");
inline const QString kServer = QStringLiteral("server");
inline const QString kUnknown = QStringLiteral("unknown");

// The longest accepted message after trimming, in UTF-16 units.
inline constexpr int kMaxMessageLength = 2000;

inline bool isKnown(const QString& code) {
    return code == kEmptyMessage || code == kMessageTooLong || code == kInvalidEmail || code == kContactConsentRequired ||
           code == kRateLimited || code == kNetwork || code == kServer || code == kUnknown;
}

}  // namespace quillet::feedback_errors
