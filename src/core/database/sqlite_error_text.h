#pragma once

#include <QString>

struct sqlite3;

namespace quillet {

// "<action>: <SQLite's message> (<code name>)", for example
// "step: database is locked (SQLITE_BUSY)".
QString sqliteErrorText(sqlite3* connection, int resultCode, const QString& action);

}  // namespace quillet
