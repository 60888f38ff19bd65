#pragma once

#include "dev_types.h"
#include "fault_injector.h"
#include "request_log.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace quillet::devbackend {

class AuthService;
class DevDatabase;
class DevHttpServer;
class RestEngine;
class RowStore;
class StorageService;

// A stand-in for the hosted backend that speaks its HTTP protocol on a
// loopback port: authentication, REST tables, remote procedures, storage and
// edge functions, every row and object scoped to its user. Features register
// what they call:
//
//   backend.registerTable({.name = "sync_expenses", .primaryKey = {"user_id", "cloud_id"}, .syncVersioned = true});
//   backend.registerProcedure({.name = "get_current_usage", .handler = [](const ProcedureCall& call) { ... }});
//   backend.registerFunction({.name = "gemini-proxy", .handler = [](const FunctionRequest& r) { ... }});
//   backend.registerBucket({.name = "expense-images"});
class DevBackend : public QObject {
    Q_OBJECT
public:
    // Data in the SQLite file at `dataPath`; in memory when it is empty.
    explicit DevBackend(const QString& dataPath = {}, QObject* parent = nullptr);
    ~DevBackend() override;

    // The largest request body taken; a larger one is answered 413 before it is read.
    static constexpr qint64 kMaxBodyBytes = 16 * 1024 * 1024;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port, or 0 on failure.
    quint16 listen(quint16 port = 0);
    QString baseUrl() const;
    const QString& publishableKey() const { return _publishableKey; }

    void registerTable(DevTable definition);
    // The registered tables (the hosted schema's check compares its columns with them).
    QStringList tableNames() const;
    const DevTable* table(const QString& name) const;
    void registerProcedure(DevProcedure definition);
    void registerFunction(DevFunction definition);
    void registerBucket(DevBucket definition);
    void registerPage(DevPageRoute definition);  // replaces a page of the same path

    // Server-side data access for procedures, functions and test helpers.
    std::vector<Json> rows(const QString& table) const;
    Json writeRow(const QString& table, Json row);  // stamps defaults and `sync_version`
    void deleteRow(const QString& table, const Json& row);
    // Runs `work` as one transaction of the database (all its writes or none).
    void together(const std::function<void()>& work);
    AuthService& auth() { return *_auth; }
    QString createUser(const QString& email, const QString& password);  // the new id; empty when taken

    FaultInjector& faults() { return _faults; }
    RequestLog& requestLog() { return _log; }

    // Time as the backend sees it (token and code expiry); the system clock
    // unless a test gives another.
    void setClock(std::function<qint64()> nowMs);
    qint64 nowMs() const { return _nowMs(); }
    void setAccessTokenLifetimeSeconds(int seconds);
    void setConsoleLogging(bool enabled) { _consoleLogging = enabled; }
    // The development sign-in (any address, no password) for a person trying
    // the desktop, and for tests of the whole sign-in; off unless asked for.
    void setDevelopmentSignIn(bool enabled);

private:
    DevReply handle(DevRequest request);
    DevReply route(const DevRequest& request);
    DevReply callProcedure(const DevRequest& request, const QString& name);
    DevReply callFunction(const DevRequest& request, const QString& name);
    void registerBuiltIns();

    std::function<qint64()> _nowMs;
    QString _publishableKey;
    std::unique_ptr<DevDatabase> _db;
    std::unique_ptr<RowStore> _rowStore;
    std::unique_ptr<RestEngine> _rest;
    std::unique_ptr<AuthService> _auth;
    std::unique_ptr<StorageService> _storage;
    std::unique_ptr<DevHttpServer> _server;
    std::map<QString, DevProcedure> _procedures;
    std::map<QString, DevFunction> _functions;
    std::map<QString, DevPageRoute> _pages;
    FaultInjector _faults;
    RequestLog _log;
    quint16 _port = 0;
    bool _consoleLogging = false;
};

}  // namespace quillet::devbackend
