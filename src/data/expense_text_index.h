#pragma once

#include <QString>

namespace quillet {

class Database;

// The local indexes of the expense search and the store suggestions: a
// trigram full-text table over every expense's store and memo, kept by
// triggers on `expenses` so that every writer (the store, a pull, an import,
// an undo, a reset) keeps it without knowing of it, and an index of the live
// rows by store. Neither is synchronised; a peer sees no change.
class ExpenseTextIndex {
public:
    // The full-text table: rowid is the expense id, columns store and memo.
    static const QString& tableName();

    // Creates what is missing, the full-text table filled from the rows
    // already stored. A file whose table lost a trigger is rebuilt, since
    // writes may have passed it by. Without FTS5 in the SQLite in use it
    // creates no table and the search reads without it.
    static void ensure(Database& database);

    // Whether the SQLite in use was built with FTS5.
    static bool fullTextAvailable(Database& database);
};

}  // namespace quillet
