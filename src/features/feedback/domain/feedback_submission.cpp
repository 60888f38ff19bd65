/*
 * Builds the request body from one submission; the two platform values come from literals here,
 * not from the members, so setting those members changes nothing that is sent.
 */
#include "features/feedback/domain/feedback_submission.h"

namespace quillet {

Json FeedbackSubmission::toJson() const {
    Json body = Json::object();
    body["type"] = toStd(wireValueOf(type));
    body["message"] = toStd(message);
    if (contactEmail) body["contact_email"] = toStd(*contactEmail);
    body["contact_consent"] = contactConsent;
    body["device_id"] = toStd(deviceId);
    body["app_version"] = toStd(appVersion);
    body["platform"] = "desktop";
    body["os"] = "windows";
    body["os_version"] = toStd(osVersion);
    body["locale"] = toStd(locale);
    if (sourceScreen) body["source_screen"] = toStd(*sourceScreen);
    // Null, an array or an empty object adds no key.
    if (diagnostics.is_object() && !diagnostics.empty()) body["diagnostics"] = diagnostics;
    return body;
}

}  // namespace quillet
