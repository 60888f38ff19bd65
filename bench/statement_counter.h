// Counts the SQL statements a database connection runs while it lives.
#pragma once

#include "core/database/database.h"

#include <sqlite3.h>

namespace quillet::bench {

class StatementCounter {
public:
    explicit StatementCounter(Database& db) : _handle(db.handle()) {
        sqlite3_trace_v2(_handle, SQLITE_TRACE_STMT, &StatementCounter::count, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(_handle, 0, nullptr, nullptr); }
    StatementCounter(const StatementCounter&) = delete;
    StatementCounter& operator=(const StatementCounter&) = delete;

    int statements() const { return _statements; }
    void restart() { _statements = 0; }

private:
    static int count(unsigned, void* self, void*, void*) {
        ++static_cast<StatementCounter*>(self)->_statements;
        return 0;
    }

    sqlite3* _handle;
    int _statements = 0;
};

}  // namespace quillet::bench
