#pragma once

#include "core/database/database.h"

#include <QByteArray>
#include <QStringList>

#include <sqlite3.h>

namespace quillet::test {

// The SQL texts SQLite runs on a connection while it lives, in order (bound
// values not expanded), to see how work is batched or that none is done.
class StatementLog {
public:
    explicit StatementLog(Database& db) : _db(db) { sqlite3_trace_v2(_db.handle(), SQLITE_TRACE_STMT, &StatementLog::trace, this); }
    ~StatementLog() { sqlite3_trace_v2(_db.handle(), 0, nullptr, nullptr); }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    const QStringList& statements() const { return _statements; }
    // Those that begin with the text ("UPDATE", "DELETE FROM incomes").
    QStringList startingWith(const QString& prefix) const {
        QStringList found;
        for (const QString& sql : _statements)
            if (sql.startsWith(prefix)) found << sql;
        return found;
    }

private:
    static int trace(unsigned, void* self, void* statement, void*) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql) static_cast<StatementLog*>(self)->_statements << QString::fromUtf8(sql);
        return 0;
    }
    Database& _db;
    QStringList _statements;
};

}  // namespace quillet::test
