/*
 * Composes the exception text from the error before moving that error into the member.
 */
#include "services/gemini_exceptions.h"

namespace quillet {

GeminiApiException::GeminiApiException(ApiError error)
    : Error(QStringLiteral("GeminiApiException: ApiErrorCode.") + apiErrorCodeName(error.code) + QStringLiteral(" - ") + error.error),
      _error(std::move(error)) {}

}  // namespace quillet
