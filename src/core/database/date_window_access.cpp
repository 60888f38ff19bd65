#include "core/database/date_window_access.h"

#include "core/database/database.h"
#include "core/database/statement.h"

namespace quillet {

namespace {

// A window with at least a quarter of the table's rows is read straight
// through: past that share the index visits more pages than the table has.
constexpr qint64 kTableScanShareDivisor = 4;

}  // namespace

bool DateWindowAccess::prefersTableScan(Database& database, const QString& table, qint64 startMs, qint64 endMs) {
    Database::requireIdentifier(table);
    // The largest row id bounds the number of rows from above (deleted rows
    // leave gaps), so a table that shrank keeps the index read.
    const qint64 rows = database.queryValue(QStringLiteral("SELECT MAX(rowid) FROM ") + table).toLongLong();
    const qint64 share = rows / kTableScanShareDivisor;
    if (share < 1) return false;
    CachedStatement counted = database.cached(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM ") + table +
                                              QStringLiteral(" WHERE date >= ? AND date < ? LIMIT ?)"));
    counted->bindAll({startMs, endMs, share});
    return counted->step() && counted->columnInt64(0) >= share;
}

QString DateWindowAccess::indexHint(Database& database, const QString& table, qint64 startMs, qint64 endMs) {
    return prefersTableScan(database, table, startMs, endMs) ? QStringLiteral(" NOT INDEXED") : QString();
}

}  // namespace quillet
