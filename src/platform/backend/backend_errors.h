#pragma once

#include "base/error.h"

#include <QByteArray>
#include <QString>

namespace quillet {

// An answer of the REST interface, a remote procedure or storage that reports
// a failure, in the hosted backend's form: the HTTP status and the four fields
// of its error body.
class BackendError : public Error {
public:
    BackendError(int status, QString code, QString message, QString details = {}, QString hint = {});

    int status() const { return _status; }
    const QString& code() const { return _code; }
    const QString& details() const { return _details; }
    const QString& hint() const { return _hint; }

private:
    int _status;
    QString _code;
    QString _details;
    QString _hint;
};

// The request never got an answer: no connection, a refused or dropped
// connection. Transient: the same request may well succeed later.
class NetworkError : public Error {
public:
    using Error::Error;
};

// The request's own time limit passed before the answer came.
class TimeoutError : public NetworkError {
public:
    explicit TimeoutError(int timeoutMs);
    int timeoutMs() const { return _timeoutMs; }

private:
    int _timeoutMs;
};

// A refusal of the authentication service (wrong password, an unknown or spent
// code, a revoked refresh token, no verifier kept for an exchange).
class AuthError : public Error {
public:
    AuthError(int status, QString code, QString message);
    int status() const { return _status; }
    const QString& code() const { return _code; }

private:
    int _status;
    QString _code;
};

// A token refresh that failed because the machine is offline or the service
// answered 5xx. The client retries it by itself, so listeners of the
// authentication state may ignore it.
class AuthRetryableFetchError : public AuthError {
public:
    AuthRetryableFetchError(int status, QString message);
};

// An edge function answered with a status outside 200-299. The body is kept
// as sent; `bodyText` is it decoded as UTF-8 (parse it with parseJson).
class FunctionError : public Error {
public:
    FunctionError(int status, QByteArray body);
    int status() const { return _status; }
    const QByteArray& body() const { return _body; }

private:
    int _status;
    QByteArray _body;
};

}  // namespace quillet
