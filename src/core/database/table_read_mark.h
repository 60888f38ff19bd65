#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace quillet {

class Database;

// What a cache of a table's rows compares instead of reading them again: the
// table's write mark on the connection (Database::tableWriteMark) and
// SQLite's data version, which moves with every commit of another connection
// (a worker's, another process's). One PRAGMA and no read of the table.
struct TableReadMark {
    quint64 written = 0;
    qint64 dataVersion = 0;
    bool operator==(const TableReadMark&) const = default;

    // None inside a transaction.
    static std::optional<TableReadMark> of(Database& database, const QString& table);
};

}  // namespace quillet
