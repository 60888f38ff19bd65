#pragma once

#include <QtGlobal>

namespace quillet {

// What a read of a table saw, taken just before it: this connection's
// writes of the table (its write mark), the other connections' commits
// (`PRAGMA data_version`) and the schema (its cookie). Database::rowsUntouched
// compares two of them.
struct TableReadMark {
    quint64 ownWrites = 0;
    qint64 othersCommits = 0;
    qint64 schemaCookie = 0;
    bool operator==(const TableReadMark&) const = default;
};

}  // namespace quillet
