#pragma once

#include "platform/backend/backend_config.h"
#include "platform/backend/edge_functions.h"
#include "platform/backend/storage_bucket.h"
#include "platform/backend/table_query.h"

#include <QObject>

#include <memory>

class QNetworkAccessManager;

namespace quillet {

class AuthClient;
class BackendHttp;
class TokenStore;
struct HttpReply;
struct HttpRequest;

// The one client of the hosted backend: authentication, REST tables, remote
// procedures, storage and edge functions, every request made as the signed-in
// user (or with the publishable key alone when nobody is).
class BackendClient : public QObject {
    Q_OBJECT
public:
    BackendClient(BackendConfig config, std::unique_ptr<TokenStore> tokenStore, QObject* parent = nullptr);
    ~BackendClient() override;

    const BackendConfig& config() const;
    AuthClient& auth() const { return *_auth; }

    TableQuery from(const QString& table) { return TableQuery(this, table); }
    StorageBucket storage(const QString& bucket) { return StorageBucket(this, bucket); }
    EdgeFunctions functions() { return EdgeFunctions(this); }

    // Calls a remote procedure with named arguments and gives its decoded
    // answer (a list of rows, one value or nothing).
    QCoro::Task<Json> rpc(QString name, Json args = Json::object(), int timeoutMs = 0);
    // The same for a procedure that answers exactly one row (an object, or a
    // list of one); anything else is a BackendError with code PGRST116.
    QCoro::Task<Json> rpcSingle(QString name, Json args = Json::object(), int timeoutMs = 0);

    // Sends a request as the signed-in user, refreshing an expired session
    // first. The building block of the parts above.
    QCoro::Task<HttpReply> send(HttpRequest request);

private:
    std::unique_ptr<QNetworkAccessManager> _network;
    std::unique_ptr<BackendHttp> _http;
    AuthClient* _auth;
};

}  // namespace quillet
