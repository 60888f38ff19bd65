/*
 * Turns a function name and a JSON body into a POST to the backend and the answer into a status
 * with decoded data. Both entry points end in the text variant, which checks the name, builds the
 * request and waits for the client. A bad name or an unsuccessful status comes out as an exception
 * when the task is awaited.
 */
#include "platform/backend/edge_functions.h"

#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/backend_http.h"

#include <QRegularExpression>

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<FunctionResponse> EdgeFunctions::invoke(QString name, Json body, QList<QPair<QByteArray, QByteArray>> headers,
                                                    int timeoutMs) const {
    return invokeWithJsonText(std::move(name), dumpJson(body), std::move(headers), timeoutMs);
}

QCoro::Task<FunctionResponse> EdgeFunctions::invokeWithJsonText(QString name, QByteArray jsonBody,
                                                                QList<QPair<QByteArray, QByteArray>> headers, int timeoutMs) const {
    // The name is joined to the path unencoded, so a character such as '/' or '?' must be refused
    // here.
    static const QRegularExpression functionName(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!functionName.match(name).hasMatch()) throw Error(QStringLiteral("Not a valid function name: ") + name);
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/functions/v1/") + name;
    request.headers = {{"Content-Type", "application/json"}};
    request.headers.append(headers);
    request.body = std::move(jsonBody);
    request.timeoutMs = timeoutMs;
    const HttpReply reply = co_await _client->send(std::move(request));
    if (!reply.isSuccess()) throw FunctionError(reply.status, reply.body);
    FunctionResponse response;
    response.status = reply.status;
    response.data = parseJson(reply.body);
    // Text that is not JSON, such as a plain OK, is no error: it becomes a JSON string.
    if (response.data.is_discarded()) response.data = toStd(QString::fromUtf8(reply.body));
    co_return response;
}

}  // namespace quillet
