#pragma once

#include <QString>

namespace quillet {

class Database;

// What the last complete schema migration of a file left behind: the list of
// steps it ran and the file's schema cookie right after. A file whose record
// names this build's steps, and whose schema nobody changed since (SQLite
// moves the cookie with every change, by any program), is current: every
// guard of every step would find its table, column and index already there.
// Any other file (older, partly migrated, changed by another program, from
// before the record existed) runs every guard as before.
class SchemaLevel {
public:
    // One read; a file without the record is not current.
    static bool isCurrent(Database& database, const QString& steps);
    // Stores the record after every step has committed.
    static void record(Database& database, const QString& steps);
};

}  // namespace quillet
