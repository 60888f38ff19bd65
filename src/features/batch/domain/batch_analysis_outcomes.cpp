/*
 * Maps each way a batch reading can fail to one record that holds the text for the queue item, the
 * usage-limit flag, and the outcome name and error code for analytics. Errors arrive as exception
 * pointers and are rethrown inside a try block, so that the catch clauses can sort them by type.
 * The flag also steers the run, whose image step stops sending once it sees it.
 */
#include "features/batch/domain/batch_analysis_outcomes.h"

#include "services/crash/crash_reporting_service.h"
#include "services/gemini_exceptions.h"

namespace quillet {

namespace {

AnalysisFailure failure(std::optional<QString> storedText, bool rateLimited, const char* outcome, std::optional<QString> code) {
    return {std::move(storedText), rateLimited, QString::fromLatin1(outcome), std::move(code)};
}

}  // namespace

QString BatchAnalysisOutcomes::errorTypeName(const std::exception_ptr& error) {
    try {
        // The pointer must hold an exception, as rethrowing a null one is undefined behaviour.
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        const QString qualified = ReportedError::of(caught).typeName;
        // Takes the part after the last "::", so "a::b::Error" becomes "Error"; a name without
        // "::" comes back whole.
        return qualified.section(QStringLiteral("::"), -1);
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

AnalysisFailure BatchAnalysisOutcomes::imageError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const GeminiApiException& api) {
        // The usage limit is one code among the API errors, so it is split off before the general
        // case below, which stores the API's own error text.
        if (api.error().code == ApiErrorCode::rateLimitExceeded)
            return failure(QStringLiteral("Rate limit exceeded"), true, "rate_limited", QStringLiteral("rateLimitExceeded"));
        return failure(api.error().error, false, "api_error", apiErrorCodeName(api.error().code));
    } catch (const GeminiServerBusyException&) {
        return failure(QStringLiteral("AI server busy"), false, "server_busy", QStringLiteral("AI_SERVER_BUSY"));
    } catch (...) {
        return failure(QStringLiteral("이미지 분석 실패"), false, "exception", errorTypeName(error));
    }
}

AnalysisFailure BatchAnalysisOutcomes::imageSkippedByRateLimit() {
    // No text is stored, since this image was never sent and has no error of its own. The flag is
    // still set, as the limit is what held it back.
    return failure(std::nullopt, true, "rate_limited", QStringLiteral("RATE_LIMIT_EXCEEDED"));
}

AnalysisFailure BatchAnalysisOutcomes::imageWithoutPayment() {
    return failure(QStringLiteral("이미지에서 결제 정보를 찾지 못했습니다"), false, "ai_empty", std::nullopt);
}

AnalysisFailure BatchAnalysisOutcomes::textReplyError(const std::optional<QString>& replyError) {
    // An absent error becomes an empty string, matches none of the known codes and ends as
    // "ai_failed" with no error code. An unknown text ends there too but is passed on as the code.
    const QString error = replyError.value_or(QString());
    if (error == QLatin1String("RATE_LIMITED"))
        return failure(QStringLiteral("분석 횟수 초과"), true, "rate_limited", QStringLiteral("RATE_LIMIT_EXCEEDED"));
    if (error == QLatin1String("AI_SERVER_BUSY"))
        return failure(QStringLiteral("AI_SERVER_BUSY"), false, "server_busy", QStringLiteral("AI_SERVER_BUSY"));
    if (error == QLatin1String("TRANSPORT_ERROR"))
        return failure(QStringLiteral("AI 분석 실패"), false, "transport_error", QStringLiteral("TRANSPORT_ERROR"));
    return failure(QStringLiteral("AI 분석 실패"), false, "ai_failed", replyError);
}

AnalysisFailure BatchAnalysisOutcomes::textBatchError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const GeminiApiException& api) {
        if (api.error().code == ApiErrorCode::rateLimitExceeded)
            return failure(QStringLiteral("분석 횟수 초과"), true, "rate_limited", QStringLiteral("rateLimitExceeded"));
        return failure(QStringLiteral("서버 점검 중"), false, "api_error", apiErrorCodeName(api.error().code));
    } catch (const GeminiServerBusyException&) {
        return failure(QStringLiteral("AI_SERVER_BUSY"), false, "server_busy", QStringLiteral("AI_SERVER_BUSY"));
    } catch (...) {
        return failure(QStringLiteral("AI 분석 실패"), false, "exception", errorTypeName(error));
    }
}

}  // namespace quillet
