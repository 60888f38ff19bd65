// Counts the SQL statements a database connection runs while it lives, and
// the time each spends from its first step to its reset.
#pragma once

#include "core/database/database.h"

#include <sqlite3.h>

#include <chrono>
#include <unordered_map>

namespace quillet::bench {

class StatementCounter {
public:
    explicit StatementCounter(Database& db) : _handle(db.handle()) {
        sqlite3_trace_v2(_handle, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &StatementCounter::count, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(_handle, 0, nullptr, nullptr); }
    StatementCounter(const StatementCounter&) = delete;
    StatementCounter& operator=(const StatementCounter&) = delete;

    int statements() const { return _statements; }
    double sqlMicros() const { return double(_sqlNanos) / 1000.0; }
    void restart() {
        _statements = 0;
        _sqlNanos = 0;
    }

private:
    static int count(unsigned kind, void* self, void* statement, void*) {
        auto* counter = static_cast<StatementCounter*>(self);
        const auto now = std::chrono::steady_clock::now();
        // SQLite's own profile time counts whole milliseconds here; the
        // steady clock measures from the first step to the reset instead.
        if (kind == SQLITE_TRACE_STMT) {
            ++counter->_statements;
            counter->_started.try_emplace(statement, now);
        } else if (const auto started = counter->_started.find(statement); started != counter->_started.end()) {
            counter->_sqlNanos += std::chrono::duration_cast<std::chrono::nanoseconds>(now - started->second).count();
            counter->_started.erase(started);
        }
        return 0;
    }

    sqlite3* _handle;
    int _statements = 0;
    long long _sqlNanos = 0;
    std::unordered_map<void*, std::chrono::steady_clock::time_point> _started;
};

}  // namespace quillet::bench
