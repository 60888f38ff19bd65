#pragma once

#include "core/database/database.h"

#include <QByteArray>
#include <QStringList>

#include <sqlite3.h>

namespace quillet::test {

// The SQL texts SQLite runs on a connection while it lives, in order, to see
// how work is batched or that none is done; `expanded` holds them with their
// bound values.
class StatementLog {
public:
    explicit StatementLog(Database& db) : _db(db) { sqlite3_trace_v2(_db.handle(), SQLITE_TRACE_STMT, &StatementLog::trace, this); }
    ~StatementLog() { sqlite3_trace_v2(_db.handle(), 0, nullptr, nullptr); }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    const QStringList& statements() const { return _statements; }
    const QStringList& expanded() const { return _expanded; }
    // Those that begin with the text ("UPDATE", "DELETE FROM incomes").
    QStringList startingWith(const QString& prefix) const {
        QStringList found;
        for (const QString& sql : _statements)
            if (sql.startsWith(prefix)) found << sql;
        return found;
    }

private:
    static int trace(unsigned, void* self, void* statement, void*) {
        auto* log = static_cast<StatementLog*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (!sql) return 0;
        log->_statements << QString::fromUtf8(sql);
        char* withValues = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        log->_expanded << QString::fromUtf8(withValues ? withValues : sql);
        sqlite3_free(withValues);
        return 0;
    }
    Database& _db;
    QStringList _statements;
    QStringList _expanded;
};

}  // namespace quillet::test
