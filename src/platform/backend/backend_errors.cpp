#include "platform/backend/backend_errors.h"

namespace quillet {

namespace {
QString describeBackendError(int status, const QString& code, const QString& message, const QString& details,
                             const QString& hint) {
    QString text = message;
    text += QStringLiteral(" (status ") + QString::number(status);
    if (!code.isEmpty()) text += QStringLiteral(", code ") + code;
    if (!details.isEmpty()) text += QStringLiteral(", details: ") + details;
    if (!hint.isEmpty()) text += QStringLiteral(", hint: ") + hint;
    return text + QLatin1Char(')');
}
}  // namespace

BackendError::BackendError(int status, QString code, QString message, QString details, QString hint)
    : Error(describeBackendError(status, code, message, details, hint)),
      _status(status),
      _code(std::move(code)),
      _details(std::move(details)),
      _hint(std::move(hint)) {}

TimeoutError::TimeoutError(int timeoutMs)
    : NetworkError(QStringLiteral("The request timed out after %1 ms").arg(timeoutMs)), _timeoutMs(timeoutMs) {}

AuthError::AuthError(int status, QString code, QString message)
    : Error(message + QStringLiteral(" (status ") + QString::number(status) +
            (code.isEmpty() ? QString() : QStringLiteral(", code ") + code) + QLatin1Char(')')),
      _status(status),
      _code(std::move(code)) {}

AuthRetryableFetchError::AuthRetryableFetchError(int status, QString message)
    : AuthError(status, QStringLiteral("retryable_fetch_error"), std::move(message)) {}

FunctionError::FunctionError(int status, QByteArray body)
    : Error(QStringLiteral("The edge function answered with status %1").arg(status)),
      _status(status),
      _body(std::move(body)) {}

}  // namespace quillet
