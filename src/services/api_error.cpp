/*
 * Turns the JSON body of a refused proxy request into an ApiError. ApiError::fromResponse chooses
 * the case from the "code" text, but only when the matching detail object is present and not null;
 * any other body becomes unknown. A usage-limit refusal passes its detail object on to
 * RateLimitExceededInfo::fromJson. Counters and message texts that are absent or null take a
 * default, while a value of the wrong type throws Error.
 */
#include "services/api_error.h"

#include "base/error.h"
#include "core/time/instant.h"
#include "platform/clock/clock.h"

namespace quillet {

namespace {

// A fraction throws, and so does 3.0, because the JSON library stores it as a float and not as an
// integer.
int intMember(const Json& object, const char* key, int fallback) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return fallback;
    if (!found->is_number_integer()) throw Error(QStringLiteral("type error: \"%1\" is not an integer").arg(QLatin1String(key)));
    return found->get<int>();
}

QString messageOr(const Json& body, const QString& fallback) {
    const auto found = body.find("error");
    if (found == body.end() || found->is_null()) return fallback;
    if (!found->is_string()) throw Error(QStringLiteral("type error: \"error\" is not a text"));
    return jsonString(*found);
}

bool hasMember(const Json& body, const char* key) {
    const auto found = body.find(key);
    return found != body.end() && !found->is_null();
}

}  // namespace

QString apiErrorCodeName(ApiErrorCode code) {
    switch (code) {
    case ApiErrorCode::rateLimitExceeded: return QStringLiteral("rateLimitExceeded");
    case ApiErrorCode::maintenance: return QStringLiteral("maintenance");
    case ApiErrorCode::unknown: break;
    }
    return QStringLiteral("unknown");
}

RateLimitExceededInfo RateLimitExceededInfo::fromJson(const Json& json) {
    if (!json.is_object()) throw Error(QStringLiteral("type error: \"rate_limit\" is not an object"));
    RateLimitExceededInfo info;
    if (const auto flag = json.find("is_daily_exceeded"); flag != json.end() && !flag->is_null()) {
        if (!flag->is_boolean()) throw Error(QStringLiteral("type error: \"is_daily_exceeded\" is not a boolean"));
        info.isDailyExceeded = flag->get<bool>();
    }
    info.dailyCount = intMember(json, "daily_count", 0);
    info.dailyLimit = intMember(json, "daily_limit", 2);
    info.monthlyCount = intMember(json, "monthly_count", 0);
    info.monthlyLimit = intMember(json, "monthly_limit", 30);

    std::optional<Instant> resetAt;
    // Unlike the members above, a "reset_at" that is not a text does not throw: resetAt stays
    // empty and the day is computed below.
    if (const auto reset = json.find("reset_at"); reset != json.end() && reset->is_string()) {
        resetAt = Instant::parse(jsonString(*reset));
    }
    if (resetAt) {
        info.resetAt = resetAt->toDateTime().toLocalTime();
    } else {
        const QDate today = Clock::current().today();
        // Going back to day 1 before adding the month keeps the result on a first: 15 December
        // gives 1 December, then 1 January of the next year.
        const QDate resetDay = info.isDailyExceeded ? today.addDays(1) : QDate(today.year(), today.month(), 1).addMonths(1);
        // startOfDay also copes with zones where a clock change skips midnight; it then gives the
        // first moment that exists.
        info.resetAt = resetDay.startOfDay();
    }
    return info;
}

ApiError ApiError::fromResponse(const Json& body) {
    // A body that is not an object, such as an array, gets an empty code, so neither case below
    // matches and no member lookup is tried on it.
    const QString code = body.is_object() ? jsonString(body.value("code", Json())) : QString();
    if (code == QLatin1String("MAINTENANCE") && hasMember(body, "maintenance")) {
        return ApiError{ApiErrorCode::maintenance, messageOr(body, QStringLiteral("서비스 점검 중")), std::nullopt};
    }
    if (code == QLatin1String("RATE_LIMIT_EXCEEDED") && hasMember(body, "rate_limit")) {
        return ApiError{ApiErrorCode::rateLimitExceeded, messageOr(body, QStringLiteral("월간 사용량 초과")),
                        RateLimitExceededInfo::fromJson(body["rate_limit"])};
    }
    return ApiError{ApiErrorCode::unknown, body.is_object() ? messageOr(body, QStringLiteral("알 수 없는 오류")) : QStringLiteral("알 수 없는 오류"),
                    std::nullopt};
}

}  // namespace quillet
