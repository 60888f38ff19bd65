/*
 * Records which tables a connection writes, and for chosen tables which values of one column, so
 * that a reader can tell whether an earlier result may have changed. SQLite calls onPreUpdate
 * before each row change; it gives the watched table a new mark and, where values are kept, stores
 * the old and new ones. Readers take a mark with markOf and later ask wroteValueWithin about the
 * writes after it. Where the record is incomplete the answer is true, at the price of a needless
 * read.
 */
#include "core/database/table_write_marks.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>

// sqlite3.h declares the pre-update functions only under the option its
// library was built with (Debian's is); the same declarations, whatever this
// unit saw.
extern "C" {
void* sqlite3_preupdate_hook(sqlite3*, void (*)(void*, sqlite3*, int, const char*, const char*, sqlite3_int64, sqlite3_int64),
                             void*);
int sqlite3_preupdate_old(sqlite3*, int, sqlite3_value**);
int sqlite3_preupdate_new(sqlite3*, int, sqlite3_value**);
int sqlite3_preupdate_count(sqlite3*);
}

namespace quillet {

namespace {

// Shared by all connections of the process, so no two writes get the same mark and a later one is
// always higher.
std::atomic<quint64> lastMark{0};

quint64 nextMark() { return ++lastMark; }

// Enough for the writes between two reads of a screen; a longer run of
// writes (an import) leaves the oldest half forgotten.
constexpr std::size_t kKeptWrites = 256;

}  // namespace

TableWriteMarks::TableWriteMarks(sqlite3* connection) : _connection(connection) {
    // The hook keeps a raw pointer to this object, and a connection has just one such hook:
    // registering another replaces it.
    sqlite3_preupdate_hook(_connection, &TableWriteMarks::onPreUpdate, this);
}

TableWriteMarks::~TableWriteMarks() { sqlite3_preupdate_hook(_connection, nullptr, nullptr); }

TableWriteMarks::Watched& TableWriteMarks::watched(const QString& table) {
    const std::string name = table.toStdString();
    for (Watched& watched : _watched)
        if (watched.table == name) return watched;
    // Watching starts with the first question about a table; writes made before that are not
    // recorded.
    _watched.push_back({name, nextMark()});
    return _watched.back();
}

quint64 TableWriteMarks::markOf(const QString& table) { return watched(table).mark; }

void TableWriteMarks::keepValuesOf(const QString& table, int position) {
    Watched& kept = watched(table);
    // -2 stands for a table whose values are not kept, so a negative position becomes -1: writes
    // are then recorded, but each as one that may hold any value.
    kept.keptPosition = std::max(position, -1);
    kept.kept.clear();
    kept.mark = nextMark();
    // Nothing is known about writes before this point, so a question with an older mark is
    // answered with true.
    kept.forgottenThrough = kept.mark;
}

bool TableWriteMarks::wroteValueWithin(const QString& table, quint64 mark, double from, double to) const {
    const std::string name = table.toStdString();
    for (const Watched& watched : _watched) {
        if (watched.table != name) continue;
        if (watched.keptPosition == -2 || mark < watched.forgottenThrough) return true;
        for (const KeptWrite& write : watched.kept) {
            if (write.mark <= mark) continue;
            if (write.anyValue) return true;
            // The range includes its start and excludes its end: a write of 5 lies within 5 to 8
            // but not within 0 to 5.
            for (int i = 0; i < write.valueCount; ++i)
                if (write.values[i] >= from && write.values[i] < to) return true;
        }
        return false;
    }
    return true;
}

void TableWriteMarks::keep(Watched& watched, int operation) {
    if (watched.kept.size() >= kKeptWrites) {
        const auto half = watched.kept.begin() + std::ptrdiff_t(kKeptWrites / 2);
        // With 256 writes kept, the first 128 go and the mark of the last one dropped becomes the
        // limit. A reader whose mark is below it can no longer be answered from the list.
        watched.forgottenThrough = std::prev(half)->mark;
        watched.kept.erase(watched.kept.begin(), half);
    }
    KeptWrite write;
    write.mark = watched.mark;
    const int position = watched.keptPosition;
    if (position < 0 || position >= sqlite3_preupdate_count(_connection)) {
        write.anyValue = true;
    } else {
        const auto add = [&](int (*valueOf)(sqlite3*, int, sqlite3_value**)) {
            sqlite3_value* value = nullptr;
            if (valueOf(_connection, position, &value) != SQLITE_OK || !value) {
                write.anyValue = true;
                return;
            }
            switch (sqlite3_value_type(value)) {
            case SQLITE_NULL:
                return;  // no range holds it
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                write.values[write.valueCount++] = sqlite3_value_double(value);
                return;
            default:
                write.anyValue = true;
            }
        };
        // An insert has no old row and a delete no new one. An update adds both values, so a row
        // moved from 3 to 9 counts for ranges around either.
        if (operation != SQLITE_INSERT) add(&sqlite3_preupdate_old);
        if (operation != SQLITE_DELETE) add(&sqlite3_preupdate_new);
    }
    watched.kept.push_back(write);
}

void TableWriteMarks::onPreUpdate(void* self, sqlite3*, int operation, const char* database, const char* table, long long,
                                  long long) {
    // Tables of the same name in the temp or an attached database do not count.
    if (std::strcmp(database, "main") != 0) return;
    auto* marks = static_cast<TableWriteMarks*>(self);
    for (Watched& watched : marks->_watched) {
        if (std::strcmp(watched.table.c_str(), table) != 0) continue;
        // The new mark is drawn before keep, which copies it into the record. The hook runs ahead
        // of the change, so a write that is later rolled back raises the mark too.
        watched.mark = nextMark();
        if (watched.keptPosition != -2) marks->keep(watched, operation);
    }
}

}  // namespace quillet
