// Counts the SQL statements a database connection runs while it lives, and
// the time each spends from its first step to its reset.
#pragma once

#include "core/database/database.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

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
        _byText.clear();
    }
    // Each statement's text with the times it ran and the time it took,
    // slowest first (for finding where a path spends its statements).
    void printByText(std::FILE* out = stdout) const {
        std::vector<std::pair<std::string, Tally>> rows(_byText.begin(), _byText.end());
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.nanos > b.second.nanos; });
        for (const auto& [text, tally] : rows)
            std::fprintf(out, "  %4d x %9.1f us  %s\n", tally.runs, double(tally.nanos) / 1000.0, text.substr(0, 160).c_str());
    }

private:
    static int count(unsigned kind, void* self, void* statement, void*) {
        auto* counter = static_cast<StatementCounter*>(self);
        const auto now = std::chrono::steady_clock::now();
        // SQLite's own profile time counts whole milliseconds here; the
        // steady clock measures from the first step to the reset instead.
        if (kind == SQLITE_TRACE_STMT) {
            ++counter->_statements;
            const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
            ++counter->_byText[text ? text : ""].runs;
            // Timed from after the bookkeeping.
            counter->_started.try_emplace(statement, std::chrono::steady_clock::now());
        } else if (const auto started = counter->_started.find(statement); started != counter->_started.end()) {
            const long long nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now - started->second).count();
            counter->_sqlNanos += nanos;
            const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
            counter->_byText[text ? text : ""].nanos += nanos;
            counter->_started.erase(started);
        }
        return 0;
    }

    struct Tally {
        int runs = 0;
        long long nanos = 0;
    };
    sqlite3* _handle;
    int _statements = 0;
    long long _sqlNanos = 0;
    std::unordered_map<void*, std::chrono::steady_clock::time_point> _started;
    std::unordered_map<std::string, Tally> _byText;
};

}  // namespace quillet::bench
