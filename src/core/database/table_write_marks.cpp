#include "core/database/table_write_marks.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

// sqlite3.h declares the pre-update hook only under the option its library
// was built with (Debian's is); the same declaration, whatever this unit saw.
extern "C" void* sqlite3_preupdate_hook(sqlite3*,
                                        void (*)(void*, sqlite3*, int, const char*, const char*, sqlite3_int64, sqlite3_int64),
                                        void*);

namespace quillet {

namespace {

std::atomic<quint64> lastMark{0};

quint64 nextMark() { return ++lastMark; }

}  // namespace

TableWriteMarks::TableWriteMarks(sqlite3* connection) : _connection(connection) {
    sqlite3_preupdate_hook(_connection, &TableWriteMarks::onPreUpdate, this);
}

TableWriteMarks::~TableWriteMarks() { sqlite3_preupdate_hook(_connection, nullptr, nullptr); }

quint64 TableWriteMarks::markOf(const QString& table) {
    const std::string name = table.toStdString();
    for (const Watched& watched : _watched)
        if (watched.table == name) return watched.mark;
    _watched.push_back({name, nextMark()});
    return _watched.back().mark;
}

void TableWriteMarks::onPreUpdate(void* self, sqlite3*, int, const char* database, const char* table, long long, long long) {
    if (std::strcmp(database, "main") != 0) return;
    for (Watched& watched : static_cast<TableWriteMarks*>(self)->_watched)
        if (std::strcmp(watched.table.c_str(), table) == 0) watched.mark = nextMark();
}

}  // namespace quillet
