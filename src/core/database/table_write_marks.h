#pragma once

#include <QString>

#include <string>
#include <vector>

struct sqlite3;

namespace quillet {

// Marks that move whenever a connection writes a row of a table, for a
// cache of what a table holds that must not run a statement to know it is
// still right. Counted by SQLite's pre-update hook of the connection (every
// inserted, updated or deleted row, a whole-table DELETE and a rolled-back
// write included), from the first time a table is asked about. Writes of
// other connections are not seen.
class TableWriteMarks {
public:
    explicit TableWriteMarks(sqlite3* connection);
    ~TableWriteMarks();
    TableWriteMarks(const TableWriteMarks&) = delete;
    TableWriteMarks& operator=(const TableWriteMarks&) = delete;

    // Unique in the process: no two connections, and no two states of the
    // table on this connection, share one.
    quint64 markOf(const QString& table);

private:
    static void onPreUpdate(void* self, sqlite3*, int, const char* database, const char* table, long long, long long);

    struct Watched {
        std::string table;
        quint64 mark = 0;
    };
    sqlite3* _connection;
    std::vector<Watched> _watched;
};

}  // namespace quillet
