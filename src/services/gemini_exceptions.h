#pragma once

#include "base/error.h"
#include "services/api_error.h"

namespace quillet {

// The AI proxy refused with one of its error codes (maintenance, usage
// limit, or another code). "GeminiApiException: ApiErrorCode.<code> - <message>".
class GeminiApiException : public Error {
public:
    explicit GeminiApiException(ApiError error);
    const ApiError& error() const { return _error; }

private:
    ApiError _error;
};

// The AI proxy is overloaded or failing (a 5xx after the retries, the busy
// code, a time-out); worth trying again later.
class GeminiServerBusyException : public Error {
public:
    GeminiServerBusyException() : Error(QStringLiteral("GeminiServerBusyException: AI server temporarily busy")) {}
};

}  // namespace quillet
