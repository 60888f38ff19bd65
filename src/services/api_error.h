#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillet {

enum class ApiErrorCode { rateLimitExceeded, maintenance, unknown };

// "rateLimitExceeded", "maintenance", "unknown": the names callers show and log.
QString apiErrorCodeName(ApiErrorCode code);

// Where the user stood when the proxy refused a request for the usage limit.
struct RateLimitExceededInfo {
    int dailyCount = 0;
    int dailyLimit = 2;
    int monthlyCount = 0;
    int monthlyLimit = 30;
    bool isDailyExceeded = true;  // false: the monthly limit was reached
    QDateTime resetAt;            // local time

    // The "rate_limit" object of a refusal. Without a readable "reset_at" the
    // limit resets at the next local midnight (daily) or on the first of the
    // next month (monthly), counted from the clock's today. Throws Error on
    // a value of the wrong type.
    static RateLimitExceededInfo fromJson(const Json& json);
};

// The "maintenance" object of a maintenance reply. Only its presence
// matters: the message shown comes from the reply's "error".
struct MaintenanceInfo {
    bool enabled = false;
    QString title;
    QString message;
    QString estimatedEnd;
};

// A refusal of the AI proxy by one of its own error codes.
struct ApiError {
    ApiErrorCode code = ApiErrorCode::unknown;
    QString error;
    std::optional<RateLimitExceededInfo> rateLimit;  // only for rateLimitExceeded

    // The proxy's error body: "MAINTENANCE" with a "maintenance" object,
    // "RATE_LIMIT_EXCEEDED" with a "rate_limit" object, anything else unknown.
    static ApiError fromResponse(const Json& body);
};

}  // namespace quillet
