#include "core/database/table_read_mark.h"

#include "core/database/database.h"

namespace quillet {

std::optional<TableReadMark> TableReadMark::of(Database& database, const QString& table) {
    if (database.inTransaction()) return std::nullopt;
    const quint64 written = database.tableWriteMark(table);
    CachedStatement version = database.cached(QStringLiteral("PRAGMA data_version"));
    if (!version->step()) return std::nullopt;
    return TableReadMark{written, version->columnInt64(0)};
}

}  // namespace quillet
