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

    // From now on the table's writes also keep the value of the column at
    // `position` (before and after each write), so that a cache of some of
    // the table's rows can tell whether a write reached them. Forgets what
    // was kept before and moves the table's mark; -1 keeps no value, so
    // that every write counts as reaching every row.
    void keepValuesOf(const QString& table, int position);
    // Whether a write of the table after `mark` (one of its marks) may have
    // had a kept value in [from, to): a value that is not a number counts,
    // and so does a write no longer kept (only the last writes are).
    bool wroteValueWithin(const QString& table, quint64 mark, double from, double to) const;

private:
    static void onPreUpdate(void* self, sqlite3*, int, const char* database, const char* table, long long, long long);

    // One written row: its kept values before and after.
    struct KeptWrite {
        quint64 mark = 0;
        double values[2] = {0, 0};
        int valueCount = 0;
        bool anyValue = false;  // a value that is not a number, or none could be read
    };
    struct Watched {
        std::string table;
        quint64 mark = 0;
        int keptPosition = -2;  // -2: nothing kept
        std::vector<KeptWrite> kept;
        quint64 forgottenThrough = 0;  // the writes up to this mark are no longer kept
    };
    Watched& watched(const QString& table);
    void keep(Watched& watched, int operation);

    sqlite3* _connection;
    std::vector<Watched> _watched;
};

}  // namespace quillet
