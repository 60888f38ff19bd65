#include "data/schema_level.h"

#include "core/database/database.h"
#include "core/database/database_error.h"
#include "data/expense_schema.h"

#include <sqlite3.h>

namespace quillet {

namespace {
const TableDefinition& schemaLevelTable() {
    static const TableDefinition definition{
        QStringLiteral("local_schema_level"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS local_schema_level (id INTEGER PRIMARY KEY CHECK (id = 1), "
                       "steps TEXT NOT NULL, schema_cookie INTEGER NOT NULL)"),
        {}};
    return definition;
}
}  // namespace

bool SchemaLevel::isCurrent(Database& database, const QString& steps) {
    QVariant current;
    try {
        current = database.queryValue(QStringLiteral(
                                          "SELECT steps = ? AND schema_cookie = (SELECT schema_version FROM pragma_schema_version) "
                                          "FROM local_schema_level WHERE id = 1"),
                                      {steps});
    } catch (const DatabaseError& error) {
        // A file from before the record has no such table; a lock passes on
        // to the busy retry.
        if (error.primaryResultCode() != SQLITE_ERROR) throw;
        return false;
    }
    return current.toLongLong() == 1;
}

void SchemaLevel::record(Database& database, const QString& steps) {
    // Created first: the cookie stored is the one after the last change.
    ExpenseSchema::create(database, schemaLevelTable());
    database.execute(QStringLiteral("INSERT OR REPLACE INTO local_schema_level (id, steps, schema_cookie) "
                                    "VALUES (1, ?, (SELECT schema_version FROM pragma_schema_version))"),
                     {steps});
}

}  // namespace quillet
