#include "row_store.h"

#include "dev_database.h"

namespace quillet::devbackend {

RowStore::RowStore(DevDatabase& db) : _db(db) {
    _db.exec("CREATE TABLE IF NOT EXISTS rest_rows (tbl TEXT NOT NULL, row_key TEXT NOT NULL, data TEXT NOT NULL, "
             "PRIMARY KEY (tbl, row_key))");
    _db.exec("CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL)");
}

QString RowStore::keyOf(const Json& row, const QStringList& keyColumns) {
    Json key = Json::array();
    for (const QString& column : keyColumns) key.push_back(row.value(toStd(column), Json()));
    return QString::fromUtf8(dumpJson(key));
}

std::vector<Json> RowStore::rows(const QString& table) const {
    std::vector<Json> result;
    for (const QVariantList& row : _db.query("SELECT data FROM rest_rows WHERE tbl = ? ORDER BY rowid", {table})) {
        result.push_back(parseJson(row[0].toString().toUtf8()));
    }
    return result;
}

void RowStore::put(const QString& table, const Json& row, const QStringList& keyColumns) {
    _db.exec("INSERT INTO rest_rows (tbl, row_key, data) VALUES (?, ?, ?) "
             "ON CONFLICT (tbl, row_key) DO UPDATE SET data = excluded.data",
             {table, keyOf(row, keyColumns), QString::fromUtf8(dumpJson(row))});
}

void RowStore::remove(const QString& table, const Json& row, const QStringList& keyColumns) {
    _db.exec("DELETE FROM rest_rows WHERE tbl = ? AND row_key = ?", {table, keyOf(row, keyColumns)});
}

qint64 RowStore::nextSyncVersion() {
    _db.exec("INSERT INTO counters (name, value) VALUES ('sync_version', 1) "
             "ON CONFLICT (name) DO UPDATE SET value = value + 1");
    return _db.query("SELECT value FROM counters WHERE name = 'sync_version'").front()[0].toLongLong();
}

}  // namespace quillet::devbackend
