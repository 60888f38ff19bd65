/*
 * Turns a SQLite failure into one line of text for the exceptions thrown by the statement code. It
 * reads the connection's current message, so it has to be called before another SQLite call on
 * that connection replaces it.
 */
#include "core/database/sqlite_error_text.h"

#include <sqlite3.h>

namespace quillet {

namespace {
QString primaryCodeName(int resultCode) {
    // The low byte of an extended code is its primary code: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff
    // gives 5, SQLITE_BUSY. A code without a case here is printed whole, with its extended bits.
    switch (resultCode & 0xff) {
    case SQLITE_ERROR: return QStringLiteral("SQLITE_ERROR");
    case SQLITE_BUSY: return QStringLiteral("SQLITE_BUSY");
    case SQLITE_LOCKED: return QStringLiteral("SQLITE_LOCKED");
    case SQLITE_READONLY: return QStringLiteral("SQLITE_READONLY");
    case SQLITE_IOERR: return QStringLiteral("SQLITE_IOERR");
    case SQLITE_CORRUPT: return QStringLiteral("SQLITE_CORRUPT");
    case SQLITE_FULL: return QStringLiteral("SQLITE_FULL");
    case SQLITE_CANTOPEN: return QStringLiteral("SQLITE_CANTOPEN");
    case SQLITE_CONSTRAINT: return QStringLiteral("SQLITE_CONSTRAINT");
    case SQLITE_MISMATCH: return QStringLiteral("SQLITE_MISMATCH");
    case SQLITE_MISUSE: return QStringLiteral("SQLITE_MISUSE");
    case SQLITE_NOTADB: return QStringLiteral("SQLITE_NOTADB");
    default: return QStringLiteral("SQLITE code ") + QString::number(resultCode);
    }
}
}  // namespace

QString sqliteErrorText(sqlite3* connection, int resultCode, const QString& action) {
    // The connection's message describes the latest failure best; without a
    // connection (a failed open) the generic text of the code stands in.
    const char* message = connection ? sqlite3_errmsg(connection) : sqlite3_errstr(resultCode);
    return action + QStringLiteral(": ") + QString::fromUtf8(message) + QStringLiteral(" (") +
           primaryCodeName(resultCode) + QLatin1Char(')');
}

}  // namespace quillet
