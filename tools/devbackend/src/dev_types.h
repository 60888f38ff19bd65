#pragma once

#include "base/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <optional>
#include <stdexcept>

namespace quillet::devbackend {

class DevBackend;

// One request as the handlers see it; `userId` is the user whose access
// token came with it (empty for the publishable key alone).
struct DevRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString userId;
    bool expiredToken = false;
    bool fromLoopback = false;  // the caller is on this machine

    QByteArray header(const QByteArray& name) const;
    Json jsonBody() const { return parseJson(body); }
};

struct DevReply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool hold = false;  // never answer (a time-out for the caller)
    bool drop = false;  // close the connection without an answer
    int delayMs = 0;    // answer this much later

    static DevReply json(int status, const Json& body);
    static DevReply html(int status, const QString& page);
    static DevReply redirect(const QString& location);
    static DevReply empty(int status);
};

// A refusal in the hosted backend's REST form; handlers throw it.
struct DevError : std::runtime_error {
    DevError(int status, QString code, QString message, QString details = {}, QString hint = {})
        : std::runtime_error(message.toStdString()),
          status(status), code(std::move(code)), message(std::move(message)), details(std::move(details)), hint(std::move(hint)) {}

    int status;
    QString code;
    QString message;
    QString details;
    QString hint;

    DevReply reply() const;
};

enum class TableOperation { read, insert, update, remove };

// What a column of a table takes. `any` is a column whose type the hosted
// table leaves to the client (flags kept as 0/1, nested values as text...).
enum class ColumnType { any, text, number, timestamp };

struct DevColumn {
    QString name;
    ColumnType type = ColumnType::any;
    bool required = false;  // NOT NULL without a default
};

// Columns written compactly: "cloud_id:text! amount:number created_at:timestamp memo"
// (a bare name takes any value; "!" marks a required column).
QList<DevColumn> columnsOf(const char* list);

// A table of the REST interface. Every row is scoped to its owner unless an
// access rule says otherwise.
struct DevTable {
    QString name;
    QStringList primaryKey = {QStringLiteral("id")};
    QList<QStringList> uniqueKeys;                  // further keys an upsert may name
    QString ownerColumn = QStringLiteral("user_id");  // empty: rows have no owner
    bool syncVersioned = false;                     // stamp `sync_version` on every write
    // The table's columns: a REST write naming another column, a value of
    // the wrong type or no value for a required column is refused as the
    // hosted table refuses it. Empty: any column takes any value.
    QList<DevColumn> columns;
    // Replaces the owner rule: may this user do this to this row?
    std::function<bool(const QString& userId, const Json& row, TableOperation operation)> accessRule;
    // Fills columns that the database would default (called on inserts).
    std::function<void(Json& row, const QString& userId)> fillDefaults;
    // Further constraints (foreign keys...): throw DevError to refuse a row.
    std::function<void(const Json& row, DevBackend& backend)> check;
    // What a caller may change in a stored row (an update's check of the new
    // row against the old one): throw DevError to refuse.
    std::function<void(const QString& userId, const Json& before, const Json& after)> checkChange;
};

struct ProcedureCall {
    QString userId;
    Json args;
    DevBackend& backend;
};

struct DevProcedure {
    QString name;
    std::function<Json(const ProcedureCall&)> handler;  // throw DevError to refuse
    bool requiresUser = true;
};

struct FunctionRequest {
    QByteArray method;
    QString userId;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    DevBackend& backend;
};

struct DevFunction {
    QString name;
    std::function<DevReply(const FunctionRequest&)> handler;
    bool requiresUser = true;
};

struct DevBucket {
    QString name;
    // May this user reach the object at this path? Default: the first path
    // segment is the user's id.
    std::function<bool(const QString& userId, const QString& path)> accessRule;
};

// A page for a person in a browser (sign-in, pairing approval).
struct DevPageRoute {
    QString path;
    std::function<DevReply(const DevRequest&)> handler;
};

}  // namespace quillet::devbackend
