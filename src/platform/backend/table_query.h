#pragma once

#include "base/json.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include <qcoro/qcorofwd.h>

namespace quillet {

class BackendClient;

enum class NullsOrder { database, first, last };
enum class IsValue { null, trueValue, falseValue };

struct OrderOptions {
    bool ascending = true;
    NullsOrder nulls = NullsOrder::database;
};

struct UpsertOptions {
    // Columns of the unique key that decides which row a row replaces; empty:
    // the table's primary key.
    QStringList onConflict;
    // Keep the existing row instead of merging the sent columns into it.
    bool ignoreDuplicates = false;
};

// A typed request to one REST table. Column names must be plain identifiers;
// values are encoded and quoted here, never spliced into the address. Build
// it with the chained calls, then run it with one of the last four.
//
//   auto rows = co_await client.from("sync_expenses").select()
//                   .eq("user_id", userId).gt("sync_version", since)
//                   .order("sync_version").range(0, 999).rows();
class TableQuery {
public:
    TableQuery(BackendClient* client, QString table);

    TableQuery& select(const QString& columns = QStringLiteral("*"));  // on a write: ask the rows back
    TableQuery& insert(std::vector<Json> rows);
    TableQuery& insert(Json row);
    TableQuery& upsert(std::vector<Json> rows, UpsertOptions options = {});
    TableQuery& upsert(Json row, UpsertOptions options = {});
    TableQuery& update(Json values);
    TableQuery& remove();

    TableQuery& eq(const QString& column, const Json& value);
    TableQuery& neq(const QString& column, const Json& value);
    TableQuery& gt(const QString& column, const Json& value);
    TableQuery& gte(const QString& column, const Json& value);
    TableQuery& lt(const QString& column, const Json& value);
    TableQuery& lte(const QString& column, const Json& value);
    TableQuery& like(const QString& column, const QString& pattern);   // '%' and '_' as in SQL
    TableQuery& ilike(const QString& column, const QString& pattern);  // case-insensitive
    TableQuery& is(const QString& column, IsValue value);
    TableQuery& in(const QString& column, const std::vector<Json>& values);

    TableQuery& order(const QString& column, OrderOptions options = {});
    TableQuery& limit(int count);
    TableQuery& offset(int count);
    TableQuery& range(int from, int to);  // rows from..to, both included
    TableQuery& timeout(int milliseconds);

    // The rows (of a read, or of a write after select()).
    QCoro::Task<std::vector<Json>> rows() const;
    // Exactly one row; otherwise a BackendError with code PGRST116.
    QCoro::Task<Json> single() const;
    // None for no row, the row for one, a BackendError (PGRST116) for more.
    QCoro::Task<std::optional<Json>> maybeSingle() const;
    // Runs the request without asking rows back; the number of rows it read,
    // wrote or matched (0 tells an update that matched nothing).
    QCoro::Task<int> execute() const;

    // The encoded query, for tests of the encoding.
    QList<QPair<QByteArray, QByteArray>> encodedQuery() const;

private:
    enum class Kind { select, insert, upsert, update, remove };
    struct State {
        QString table;
        Kind kind = Kind::select;
        std::optional<QString> columns;
        Json body;
        UpsertOptions upsertOptions;
        QList<QPair<QByteArray, QByteArray>> filters;
        QStringList orders;
        std::optional<int> limit;
        std::optional<int> offset;
        int timeoutMs = 0;
    };
    struct Outcome {
        std::vector<Json> rows;
        int count = 0;
    };

    TableQuery& filter(const QString& column, const char* op, const QString& value);
    static QCoro::Task<Outcome> run(BackendClient* client, State state, bool wantRows);
    static QList<QPair<QByteArray, QByteArray>> queryOf(const State& state);

    BackendClient* _client;
    State _state;
};

// Checks a table or column name against the identifier form; throws Error.
QString checkedIdentifier(const QString& name);

}  // namespace quillet
