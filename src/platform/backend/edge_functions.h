#pragma once

#include "base/json.h"

#include <QList>
#include <QPair>
#include <QString>

#include <qcoro/qcorofwd.h>

namespace quillet {

class BackendClient;

struct FunctionResponse {
    int status = 0;
    Json data;  // the decoded JSON body; the text itself when it was no JSON
};

// Calls of the backend's edge functions. A reply with a status outside
// 200-299 is thrown as FunctionError carrying the status and the body.
class EdgeFunctions {
public:
    explicit EdgeFunctions(BackendClient* client) : _client(client) {}

    QCoro::Task<FunctionResponse> invoke(QString name, Json body, QList<QPair<QByteArray, QByteArray>> headers = {},
                                         int timeoutMs = 0) const;
    // The same with a body already written as JSON text (a large one that
    // was written off the user-interface thread).
    QCoro::Task<FunctionResponse> invokeWithJsonText(QString name, QByteArray jsonBody,
                                                     QList<QPair<QByteArray, QByteArray>> headers = {}, int timeoutMs = 0) const;

private:
    BackendClient* _client;
};

}  // namespace quillet
