#pragma once

#include "base/json.h"
#include "features/feedback/domain/app_feedback_type.h"

#include <QString>

#include <optional>

namespace quillet {

// One message as it goes to the backend, with the anonymous facts of this
// installation that travel with it.
struct FeedbackSubmission {
    AppFeedbackType type = kDefaultFeedbackType;
    QString message;
    std::optional<QString> contactEmail;
    bool contactConsent = false;
    QString deviceId;
    QString appVersion;
    // This desktop edition always sends "desktop" and "windows" (the wire
    // values the backend knows it by), whatever the members say.
    QString platform = QStringLiteral("desktop");
    QString os = QStringLiteral("windows");
    QString osVersion;
    QString locale;
    std::optional<QString> sourceScreen;
    Json diagnostics = Json::object();

    // The request body, keys in a fixed order; the optional ones only when present.
    Json toJson() const;
};

}  // namespace quillet
