#include "platform/backend/backend_client.h"

#include "platform/backend/auth_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/backend_http.h"
#include "platform/backend/token_store.h"

#include <QNetworkAccessManager>

#include <qcoro/qcorotask.h>

namespace quillet {

BackendClient::BackendClient(BackendConfig config, std::unique_ptr<TokenStore> tokenStore, QObject* parent)
    : QObject(parent), _network(std::make_unique<QNetworkAccessManager>()) {
    _http = std::make_unique<BackendHttp>(std::move(config), _network.get());
    _auth = new AuthClient(_http.get(), std::move(tokenStore), _http->config().refreshMarginMs, this);
}

BackendClient::~BackendClient() {
    delete _auth;
    _auth = nullptr;
}

const BackendConfig& BackendClient::config() const { return _http->config(); }

QCoro::Task<HttpReply> BackendClient::send(HttpRequest request) {
    request.bearerToken = co_await _auth->accessTokenForRequest();
    co_return co_await _http->send(std::move(request));
}

QCoro::Task<Json> BackendClient::rpc(QString name, Json args, int timeoutMs) {
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/rest/v1/rpc/") + checkedIdentifier(name);
    request.headers = {{"Content-Type", "application/json"}};
    request.body = dumpJson(args);
    request.timeoutMs = timeoutMs;
    const HttpReply reply = co_await send(std::move(request));
    if (!reply.isSuccess()) throwBackendError(reply);
    if (reply.body.trimmed().isEmpty()) co_return Json();
    co_return parsedReplyBody(reply);
}

QCoro::Task<Json> BackendClient::rpcSingle(QString name, Json args, int timeoutMs) {
    Json answer = co_await rpc(std::move(name), std::move(args), timeoutMs);
    if (answer.is_object()) co_return answer;
    const size_t count = answer.is_array() ? answer.size() : 0;
    if (count != 1) {
        throw BackendError(406, QStringLiteral("PGRST116"), QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                           QStringLiteral("The result contains %1 rows").arg(count));
    }
    co_return answer[0];
}

}  // namespace quillet
