/*
 * Runs a local backend by tying together the database, the REST, auth and storage services and an
 * HTTP server on loopback. The constructor builds these in order of dependence and then registers
 * the built-in tables, procedures, functions and pages. A request enters through handle, which
 * finds the user, applies injected faults, turns exceptions into replies and logs the result;
 * route picks the service by path. The services share one database, and the clock is read through
 * _nowMs.
 */
#include "dev_backend.h"
#include "gemini_proxy_backend.h"

#include "auth_service.h"
#include "dev_database.h"
#include "dev_http_server.h"
#include "analytics_and_usage_backend.h"
#include "announcement_backend.h"
#include "desktop_session_backend.h"
#include "app_update_backend.h"
#include "feedback_backend.h"
#include "dev_pages.h"
#include "personal_sync_backend.h"
#include "rest_engine.h"
#include "shared_ledger_membership.h"
#include "shared_ledger_tables.h"
#include "shared_payment_methods_backend.h"
#include "row_store.h"
#include "storage_service.h"

#include "build_config.h"

#include <QDateTime>
#include <QHostAddress>
#include <QUrl>

namespace quillet::devbackend {

namespace {

// A body nested past the parser's limit, refused in the form its service
// uses before anything reads it. Uploaded files are no JSON and are skipped.
std::optional<DevReply> tooDeepRefusal(const DevRequest& request) {
    // Both conditions are needed: a storage request that declares JSON, such as a listing, is
    // still checked. Auth paths get the error shape of that service, and the others get the REST
    // one.
    const bool upload = request.path.startsWith(QStringLiteral("/storage/v1/object/")) && !request.header("Content-Type").contains("json");
    if (upload || !jsonNestsDeeperThan(request.body, kMaxJsonDepth)) return std::nullopt;
    if (request.path.startsWith(QStringLiteral("/auth/v1/"))) {
        return DevReply::json(400, Json{{"code", 400}, {"error_code", "bad_json"}, {"msg", "Could not parse request body as JSON"}});
    }
    return DevError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json")).reply();
}

DevReply unauthorized(const QString& message) {
    return DevError(401, QStringLiteral("PGRST301"), message).reply();
}

// Gives an empty array when the header is missing or uses another scheme, which handle treats as a
// request without a token. The seven characters cut off are "Bearer " with its space.
QByteArray bearerOf(const DevRequest& request) {
    const QByteArray authorization = request.header("Authorization");
    return authorization.startsWith("Bearer ") ? authorization.mid(7).trimmed() : QByteArray();
}

}  // namespace

DevBackend::DevBackend(const QString& dataPath, QObject* parent)
    : QObject(parent),
      _nowMs([] { return QDateTime::currentMSecsSinceEpoch(); }),
      _publishableKey(QString::fromUtf8(build::kBackendKey)),
      _db(std::make_unique<DevDatabase>(dataPath)) {
    // Reads _nowMs at the moment of the call instead of copying it, so a clock set later through
    // setClock also reaches the auth and storage services.
    auto now = [this] { return _nowMs(); };
    // The order counts: RestEngine holds on to the row store, and the row store and the other
    // services to the database. registerBuiltIns comes last because it registers into these
    // objects.
    _rowStore = std::make_unique<RowStore>(*_db);
    _rest = std::make_unique<RestEngine>(*_rowStore, *this);
    _auth = std::make_unique<AuthService>(*_db, now, QString());
    _storage = std::make_unique<StorageService>(*_db, now);
    _server = std::make_unique<DevHttpServer>([this](DevRequest request) { return handle(std::move(request)); }, kMaxBodyBytes);
    registerBuiltIns();
}

// Defined here, where the types held by unique_ptr are complete.
DevBackend::~DevBackend() = default;

// The auth service was built with an empty base URL and learns the real one here, after the server
// has reported the port it got.
quint16 DevBackend::listen(quint16 port) {
    _port = _server->listenOnLoopback(port);
    _auth->setBaseUrl(baseUrl());
    return _port;
}

// Meaningful only once listen has stored the port.
QString DevBackend::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }

void DevBackend::registerTable(DevTable definition) { _rest->registerTable(std::move(definition)); }
QStringList DevBackend::tableNames() const { return _rest->tableNames(); }
const DevTable* DevBackend::table(const QString& name) const { return _rest->table(name); }
void DevBackend::registerBucket(DevBucket definition) { _storage->registerBucket(std::move(definition)); }

void DevBackend::registerProcedure(DevProcedure definition) {
    // Copied beforehand so that the map's key does not refer into the object being moved.
    // Registering the same name again replaces the earlier entry; registerFunction and
    // registerPage work alike.
    const QString name = definition.name;
    _procedures.insert_or_assign(name, std::move(definition));
}

void DevBackend::registerFunction(DevFunction definition) {
    const QString name = definition.name;
    _functions.insert_or_assign(name, std::move(definition));
}

void DevBackend::registerPage(DevPageRoute definition) {
    const QString path = definition.path;
    _pages.insert_or_assign(path, std::move(definition));
}

std::vector<Json> DevBackend::rows(const QString& table) const { return _rest->allRows(table); }
Json DevBackend::writeRow(const QString& table, Json row) { return _rest->writeRow(table, std::move(row)); }
void DevBackend::deleteRow(const QString& table, const Json& row) { _rest->deleteRow(table, row); }
void DevBackend::together(const std::function<void()>& work) { _rowStore->together(work); }

// Creates the account as an e-mail sign-up would, with empty metadata.
QString DevBackend::createUser(const QString& email, const QString& password) {
    return _auth->createUser(email, password, Json::object(), QStringLiteral("email"));
}

void DevBackend::setClock(std::function<qint64()> nowMs) { _nowMs = std::move(nowMs); }
void DevBackend::setAccessTokenLifetimeSeconds(int seconds) { _auth->setAccessTokenLifetimeSeconds(seconds); }
void DevBackend::setDevelopmentSignIn(bool enabled) { _auth->setDevelopmentSignIn(enabled); }

void DevBackend::registerBuiltIns() {
    registerPersonalSyncBackend(*this);
    registerDesktopSessionBackend(*this);
    new SharedLedgerMembership(*this);
    registerSharedPaymentMethodsBackend(*this);
    registerSharedLedgerTables(*this);
    registerAnnouncementBackend(*this);
    registerAppContentDemoPage(*this);

    registerGeminiProxy(*this);
    // Pages are looked up by their exact path, so "/" serves the start page alone and does not
    // catch unknown paths.
    registerPage({QStringLiteral("/"), [](const DevRequest&) {
                      return DevReply::html(200, DevPages::page(QStringLiteral("Quillet development backend"),
                                                                QStringLiteral("<p><a href=\"/dev/pairing\">Approve a desktop</a></p>"
                                                                              "<p><a href=\"/dev/shared-ledgers\">Give the demo account a shared ledger</a></p>"
                                                                              "<p><a href=\"/dev/app-content\">Publish a notice, a banner and a popup</a></p>"
                                                                              "<p><a href=\"/dev/app-update\">Show an update prompt</a></p>")));
                  }});
    registerAnalyticsAndUsage(*this);
    registerAppUpdate(*this);
    registerFeedbackBackend(*this);
}

// Answers one request and logs it exactly once, whichever branch produced the reply.
DevReply DevBackend::handle(DevRequest request) {
    const QByteArray bearer = bearerOf(request);
    bool expired = false;
    // A client that is not signed in may send the publishable key as its bearer token. That counts
    // as no user, not as a bad token.
    if (!bearer.isEmpty() && bearer != _publishableKey.toUtf8()) {
        request.userId = _auth->userForAccessToken(bearer, &expired);
        // An unknown token is marked like an expired one, so route answers it with 401 instead of
        // serving the request as anonymous.
        request.expiredToken = expired || request.userId.isEmpty();
    }
    // The log keeps no secret: codes and tokens in a query are masked.
    QUrlQuery loggedQuery = request.query;
    for (const QString& secret : {QStringLiteral("code"), QStringLiteral("access_token"), QStringLiteral("refresh_token")}) {
        if (loggedQuery.hasQueryItem(secret)) {
            loggedQuery.removeAllQueryItems(secret);
            loggedQuery.addQueryItem(secret, QStringLiteral("***"));
        }
    }
    LoggedRequest entry{request.method, request.path, loggedQuery.toString(QUrl::FullyDecoded), request.userId, 0, false};
    DevReply reply;
    // An injected fault wins over everything else, so the request has no effect on the data. The
    // depth check follows, before a handler can parse the body.
    if (std::optional<DevReply> fault = _faults.faultFor(request)) {
        reply = *fault;
        entry.injected = true;
    } else if (std::optional<DevReply> refusal = tooDeepRefusal(request)) {
        reply = *refusal;
    } else {
        try {
            reply = route(request);
        } catch (const DevError& error) {
            reply = error.reply();
        } catch (const std::exception& error) {
            reply = DevError(500, QStringLiteral("XX000"), QString::fromUtf8(error.what())).reply();
        }
    }
    // Set after the reply is chosen, so the delay applies to faults and refusals as well.
    reply.delayMs = _faults.delayFor(request);
    // A held or dropped reply sends the client no status, and the log shows 0 for it.
    entry.status = reply.hold || reply.drop ? 0 : reply.status;
    if (_consoleLogging) {
        // Prints the path without the query, so the masking above is not needed here.
        qInfo().noquote() << QStringLiteral("[DevBackend] %1 %2 -> %3").arg(QString::fromLatin1(request.method), request.path).arg(entry.status);
    }
    _log.add(std::move(entry));
    return reply;
}

// Tests paths from the most open to the most guarded, and the order is part of the access rules:
// what stands above the apikey test is reached without it.
DevReply DevBackend::route(const DevRequest& request) {
    const QString& path = request.path;
    if (path == QStringLiteral("/health")) return DevReply::html(200, QStringLiteral("ok"));
    // No key or user is checked for pages, since a browser opens them directly. A page that needs
    // a limit applies it in its handler, as the pairing page does.
    if (const auto page = _pages.find(path); page != _pages.end()) return page->second.handler(request);

    static const QString functionsPrefix = QStringLiteral("/functions/v1/");
    // Functions check the key themselves in callFunction, because some accept calls without one.
    if (path.startsWith(functionsPrefix)) return callFunction(request, path.mid(functionsPrefix.size()));

    static const QString authPrefix = QStringLiteral("/auth/v1/");
    if (path.startsWith(authPrefix)) {
        const QString sub = path.mid(authPrefix.size());
        // A browser following a link cannot add an apikey header, so the sign-in steps go without
        // it.
        const bool browserStep = sub == QStringLiteral("authorize") || sub.startsWith(QStringLiteral("dev/"));
        if (!browserStep && request.header("apikey") != _publishableKey.toUtf8()) {
            return DevReply::json(401, Json{{"message", "No API key found in request"}});
        }
        // Returns before the expired-token test below, so a client whose access token has run out
        // can still refresh it or sign in again.
        return _auth->handle(request, sub);
    }

    if (request.header("apikey") != _publishableKey.toUtf8()) {
        return DevReply::json(401, Json{{"message", "No API key found in request"}});
    }
    if (request.expiredToken) return unauthorized(QStringLiteral("JWT expired"));

    // Has to precede the "/rest/v1/" test, which matches these paths too and would take "rpc/name"
    // for a table.
    static const QString rpcPrefix = QStringLiteral("/rest/v1/rpc/");
    if (path.startsWith(rpcPrefix)) return callProcedure(request, path.mid(rpcPrefix.size()));
    static const QString restPrefix = QStringLiteral("/rest/v1/");
    if (path.startsWith(restPrefix)) return _rest->handle(request, path.mid(restPrefix.size()));
    static const QString storagePrefix = QStringLiteral("/storage/v1/");
    if (path.startsWith(storagePrefix)) return _storage->handle(request, path.mid(storagePrefix.size()));
    return DevReply::json(404, Json{{"message", "Not found"}});
}

// Throws for an unknown name or a missing user, and handle turns that into the reply. The handler
// gets the backend itself, so it can read and write rows of any table; its result is sent as JSON
// with status 200.
DevReply DevBackend::callProcedure(const DevRequest& request, const QString& name) {
    const auto found = _procedures.find(name);
    if (found == _procedures.end()) {
        throw DevError(404, QStringLiteral("PGRST202"),
                       QStringLiteral("Could not find the function public.%1 in the schema cache").arg(name));
    }
    if (found->second.requiresUser && request.userId.isEmpty()) {
        throw DevError(401, QStringLiteral("42501"), QStringLiteral("permission denied for function %1").arg(name));
    }
    // An empty body means a call without arguments. Arrays and plain values are refused, because
    // handlers look arguments up by name.
    Json args = request.body.trimmed().isEmpty() ? Json::object() : request.jsonBody();
    if (!args.is_object()) throw DevError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
    const Json result = found->second.handler(ProcedureCall{request.userId, args, *this});
    return DevReply::json(200, result);
}

// Returns its refusals as replies in the function service's own shape instead of throwing. A
// function that requires no user runs even with an expired token, and it receives the raw body and
// headers to interpret by itself.
DevReply DevBackend::callFunction(const DevRequest& request, const QString& name) {
    const auto found = _functions.find(name);
    if (found == _functions.end()) return DevReply::json(404, Json{{"code", "NOT_FOUND"}, {"message", "Requested function was not found"}});
    if (found->second.requiresUser) {
        // The key, a token that still holds and a known user are all required; failing one gives
        // the same answer as failing another.
        if (request.header("apikey") != _publishableKey.toUtf8() || request.expiredToken || request.userId.isEmpty()) {
            return DevReply::json(401, Json{{"code", 401}, {"message", "Invalid JWT"}});
        }
    }
    return found->second.handler(FunctionRequest{request.method, request.userId, request.query, request.headers, request.body, *this});
}

}  // namespace quillet::devbackend
