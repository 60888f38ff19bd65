/*
 * Builds a REST request for one table and runs it. The chained methods only write into _state;
 * nothing is sent until rows(), single(), maybeSingle() or execute() hands a copy of that state to
 * run(). There the kind becomes an HTTP method and a Prefer header, queryOf() writes the query,
 * and the reply is brought to a list of rows and a count. Table and column names become part of
 * the request's syntax and must pass checkedIdentifier(), while values are encoded. Filters and
 * orders add up over the calls.
 */
#include "platform/backend/table_query.h"

#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/backend_http.h"

#include <QRegularExpression>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// Strings are taken out bare because dump() would wrap them in JSON quotes: the string abc gives
// abc, the number 5 gives 5.
QString filterText(const Json& value) {
    if (value.is_string()) return fromStd(value.get<std::string>());
    if (value.is_boolean()) return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.is_null()) return QStringLiteral("null");
    return fromStd(value.dump());
}

// Inside a list the reserved characters of the REST syntax (commas,
// parentheses, quotes) would split or end the value, so every element is
// double-quoted with its quotes and backslashes escaped.
QString quotedListElement(const QString& text) {
    QString escaped = text;
    // Backslashes go first; the other way round, those added in front of quotes would be doubled
    // too. The text a"b ends as "a\"b" with its outer quotes.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

int countFromContentRange(const QByteArray& contentRange) {
    const int slash = contentRange.lastIndexOf('/');
    if (slash < 0) return -1;
    bool ok = false;
    const int count = contentRange.mid(slash + 1).toInt(&ok);
    return ok ? count : -1;
}

// Carries the status and code PostgREST itself uses for this case. run() asks for a plain list, so
// single() and maybeSingle() count the rows here and raise the error themselves.
BackendError rowCountError(size_t count) {
    return BackendError(406, QStringLiteral("PGRST116"),
                        QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                        QStringLiteral("The result contains %1 rows").arg(count));
}

}  // namespace

// Returns the name unchanged or throws. "created_at" passes; "2nd", "a.b" and an empty name do
// not.
QString checkedIdentifier(const QString& name) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(name).hasMatch()) throw Error(QStringLiteral("Not a valid table or column name: ") + name);
    return name;
}

// The table name is later joined to the request path as it stands, so it is checked before the
// builder can be used.
TableQuery::TableQuery(BackendClient* client, QString table) : _client(client) { _state.table = checkedIdentifier(table); }

TableQuery& TableQuery::select(const QString& columns) {
    // "id, name" is stored as "id,name". Each part must be "*" or a plain identifier, so an empty
    // string or a nested selection throws, and the earlier selection then stays.
    QStringList checked;
    for (const QString& column : columns.split(QLatin1Char(','))) {
        const QString trimmed = column.trimmed();
        checked << (trimmed == QStringLiteral("*") ? trimmed : checkedIdentifier(trimmed));
    }
    _state.columns = checked.join(QLatin1Char(','));
    return *this;
}

TableQuery& TableQuery::insert(std::vector<Json> rows) {
    _state.kind = Kind::insert;
    _state.body = Json(std::move(rows));
    return *this;
}

// A single row still travels as an array of one, so both forms share the same body shape.
TableQuery& TableQuery::insert(Json row) { return insert(std::vector<Json>{std::move(row)}); }

TableQuery& TableQuery::upsert(std::vector<Json> rows, UpsertOptions options) {
    // The columns are checked before the state changes, so a throw leaves the builder as it was.
    for (const QString& column : options.onConflict) checkedIdentifier(column);
    _state.kind = Kind::upsert;
    _state.body = Json(std::move(rows));
    _state.upsertOptions = std::move(options);
    return *this;
}

TableQuery& TableQuery::upsert(Json row, UpsertOptions options) {
    return upsert(std::vector<Json>{std::move(row)}, std::move(options));
}

// The body is one object of new values; which rows receive it is decided by the filters alone.
TableQuery& TableQuery::update(Json values) {
    _state.kind = Kind::update;
    _state.body = std::move(values);
    return *this;
}

TableQuery& TableQuery::remove() {
    _state.kind = Kind::remove;
    return *this;
}

// Column id, operator eq and value a&b give the pair id and eq.a%26b. Pairs are appended, so gte()
// and lt() on the same column are both sent and together bound a range.
TableQuery& TableQuery::filter(const QString& column, const char* op, const QString& value) {
    _state.filters.append({QueryEncoding::component(checkedIdentifier(column)),
                           QueryEncoding::component(QLatin1String(op) + QLatin1Char('.') + value)});
    return *this;
}

TableQuery& TableQuery::eq(const QString& column, const Json& value) { return filter(column, "eq", filterText(value)); }
TableQuery& TableQuery::neq(const QString& column, const Json& value) { return filter(column, "neq", filterText(value)); }
TableQuery& TableQuery::gt(const QString& column, const Json& value) { return filter(column, "gt", filterText(value)); }
TableQuery& TableQuery::gte(const QString& column, const Json& value) { return filter(column, "gte", filterText(value)); }
TableQuery& TableQuery::lt(const QString& column, const Json& value) { return filter(column, "lt", filterText(value)); }
TableQuery& TableQuery::lte(const QString& column, const Json& value) { return filter(column, "lte", filterText(value)); }
// Patterns are only percent-encoded, so the caller's wildcards keep their meaning.
TableQuery& TableQuery::like(const QString& column, const QString& pattern) { return filter(column, "like", pattern); }
TableQuery& TableQuery::ilike(const QString& column, const QString& pattern) { return filter(column, "ilike", pattern); }

// A test for NULL belongs here: eq() with a null value would send eq.null, an ordinary comparison.
TableQuery& TableQuery::is(const QString& column, IsValue value) {
    const char* text = value == IsValue::null ? "null" : value == IsValue::trueValue ? "true" : "false";
    return filter(column, "is", QLatin1String(text));
}

// The values 1 and x become ("1","x"): numbers are quoted like text. An empty list gives ().
TableQuery& TableQuery::in(const QString& column, const std::vector<Json>& values) {
    QStringList elements;
    for (const Json& value : values) elements << quotedListElement(filterText(value));
    return filter(column, "in", QLatin1Char('(') + elements.join(QLatin1Char(',')) + QLatin1Char(')'));
}

// Yields terms such as name.desc.nullslast; each further call adds a lower-ranking sort key. With
// neither nulls option set, no suffix is sent and the server's default holds.
TableQuery& TableQuery::order(const QString& column, OrderOptions options) {
    QString term = checkedIdentifier(column) + (options.ascending ? QStringLiteral(".asc") : QStringLiteral(".desc"));
    if (options.nulls == NullsOrder::first) term += QStringLiteral(".nullsfirst");
    if (options.nulls == NullsOrder::last) term += QStringLiteral(".nullslast");
    _state.orders << term;
    return *this;
}

TableQuery& TableQuery::limit(int count) {
    // A negative count becomes 0, and 0 is still sent as a limit rather than taken as no limit.
    _state.limit = std::max(count, 0);
    return *this;
}

TableQuery& TableQuery::offset(int count) {
    _state.offset = std::max(count, 0);
    return *this;
}

// Both ends are included: range(20, 29) gives offset 20 and limit 10. An end below the start, as
// in range(5, 2), gives limit 0.
TableQuery& TableQuery::range(int from, int to) {
    _state.offset = std::max(from, 0);
    _state.limit = std::max(to - from + 1, 0);
    return *this;
}

TableQuery& TableQuery::timeout(int milliseconds) {
    _state.timeoutMs = milliseconds;
    return *this;
}

QList<QPair<QByteArray, QByteArray>> TableQuery::encodedQuery() const { return queryOf(_state); }

// Takes the state as an argument because run() passes its adjusted copy. For writes, the select
// part sent can therefore differ from what encodedQuery() shows.
QList<QPair<QByteArray, QByteArray>> TableQuery::queryOf(const State& state) {
    QList<QPair<QByteArray, QByteArray>> query;
    if (state.columns) query.append({"select", QueryEncoding::component(*state.columns)});
    if (state.kind == Kind::upsert && !state.upsertOptions.onConflict.isEmpty()) {
        query.append({"on_conflict", QueryEncoding::component(state.upsertOptions.onConflict.join(QLatin1Char(',')))});
    }
    query.append(state.filters);
    if (!state.orders.isEmpty()) query.append({"order", QueryEncoding::component(state.orders.join(QLatin1Char(',')))});
    if (state.limit) query.append({"limit", QByteArray::number(*state.limit)});
    if (state.offset) query.append({"offset", QByteArray::number(*state.offset)});
    return query;
}

// The state comes by value: the coroutine keeps it across its suspensions and may change the
// columns without touching the builder. The client is only pointed to and must outlive the task.
QCoro::Task<TableQuery::Outcome> TableQuery::run(BackendClient* client, State state, bool wantRows) {
    HttpRequest request;
    request.path = QStringLiteral("/rest/v1/") + state.table;
    request.timeoutMs = state.timeoutMs;
    QStringList prefer;
    switch (state.kind) {
    case Kind::select: request.method = "GET"; break;
    case Kind::insert: request.method = "POST"; break;
    case Kind::upsert:
        request.method = "POST";
        prefer << (state.upsertOptions.ignoreDuplicates ? QStringLiteral("resolution=ignore-duplicates")
                                                        : QStringLiteral("resolution=merge-duplicates"));
        break;
    case Kind::update: request.method = "PATCH"; break;
    case Kind::remove: request.method = "DELETE"; break;
    }
    if (state.kind != Kind::select) {
        // An upsert that wants rows ends up with
        // resolution=merge-duplicates,return=representation,count=exact.
        prefer << (wantRows ? QStringLiteral("return=representation") : QStringLiteral("return=minimal"));
        // With return=minimal no rows come back, so a column selection has no use and is dropped.
        if (!wantRows) state.columns.reset();
        else if (!state.columns) state.columns = QStringLiteral("*");
    }
    // Asked for with every kind, since it makes the server put the total into Content-Range, which
    // is read below.
    prefer << QStringLiteral("count=exact");
    request.headers.append(qMakePair(QByteArray("Prefer"), prefer.join(QLatin1Char(',')).toLatin1()));
    if (!state.body.is_null()) {
        request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        request.body = dumpJson(state.body);
    }
    request.encodedQuery = queryOf(state);

    const HttpReply reply = co_await client->send(std::move(request));
    if (!reply.isSuccess()) throwBackendError(reply);
    Outcome outcome;
    // A write with return=minimal may answer with an empty body; that is no rows, not a parse
    // error.
    if (!reply.body.trimmed().isEmpty()) {
        // The task is a named local: g++ 12 mishandles temporaries inside a co_await.
        QCoro::Task<Json> parsing = parsedReplyBodyOffThread(reply);
        Json body = co_await std::move(parsing);
        // An array gives one row per element and a lone object a single row; other JSON gives
        // none.
        if (body.is_array()) {
            outcome.rows.reserve(body.size());
            for (Json& row : body) outcome.rows.push_back(std::move(row));
        } else if (body.is_object()) {
            outcome.rows.push_back(std::move(body));
        }
    }
    const int counted = countFromContentRange(reply.header("Content-Range"));
    // The server's total wins over the rows received: with limit 10 and "0-9/250" there are 10
    // rows but the count is 250. Without a total the rows are counted.
    outcome.count = counted >= 0 ? counted : static_cast<int>(outcome.rows.size());
    co_return outcome;
}

QCoro::Task<std::vector<Json>> TableQuery::rows() const {
    Outcome outcome = co_await run(_client, _state, true);
    co_return std::move(outcome.rows);
}

// Zero rows and two or more are both errors here, while maybeSingle() answers zero rows with
// nullopt.
QCoro::Task<Json> TableQuery::single() const {
    Outcome outcome = co_await run(_client, _state, true);
    if (outcome.rows.size() != 1) throw rowCountError(outcome.rows.size());
    co_return std::move(outcome.rows.front());
}

QCoro::Task<std::optional<Json>> TableQuery::maybeSingle() const {
    Outcome outcome = co_await run(_client, _state, true);
    if (outcome.rows.empty()) co_return std::nullopt;
    if (outcome.rows.size() > 1) throw rowCountError(outcome.rows.size());
    co_return std::move(outcome.rows.front());
}

// Writes ask for no rows back, so their count rests on Content-Range and is 0 when neither a total
// nor a body arrives.
QCoro::Task<int> TableQuery::execute() const {
    const Outcome outcome = co_await run(_client, _state, false);
    co_return outcome.count;
}

}  // namespace quillet
