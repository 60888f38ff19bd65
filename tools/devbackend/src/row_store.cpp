/*
 * Holds REST rows in memory in front of the database, loading a table when it is first used. A
 * write goes to the database first, then to the row vector, the key index and, where one was asked
 * for, the version index; these three have to agree after each write. Inside together the written
 * tables are noted, and after a failure their memory copy is thrown away. Sync versions come from
 * a counter in the same database.
 */
#include "row_store.h"

#include "dev_database.h"

namespace quillet::devbackend {

RowStore::RowStore(DevDatabase& db) : _db(db) {
    _db.exec("CREATE TABLE IF NOT EXISTS rest_rows (tbl TEXT NOT NULL, row_key TEXT NOT NULL, data TEXT NOT NULL, "
             "PRIMARY KEY (tbl, row_key))");
    _db.exec("CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL)");
    raiseVersionCounterToRows();
}

// A counter lowered or lost in the file would hand out versions below rows
// that exist, and desktops past those never read the new rows.
void RowStore::raiseVersionCounterToRows() {
    // With no rows MAX is null and becomes 0, so the first version handed out is 1. The larger
    // value wins: a counter of 7 with a stored version of 12 becomes 12, a counter of 20 stays.
    // json_valid keeps json_extract from failing on unreadable data, and the WHERE also lets
    // SQLite read ON CONFLICT as an upsert, not as a join condition.
    _db.exec("INSERT INTO counters (name, value) "
             "SELECT 'sync_version', COALESCE(MAX(CAST(json_extract(data, '$.sync_version') AS INTEGER)), 0) "
             "FROM rest_rows WHERE json_valid(data) "
             "ON CONFLICT (name) DO UPDATE SET value = MAX(value, excluded.value)");
}

void RowStore::together(const std::function<void()>& work) {
    // A nested call joins the running transaction. Only the outermost call opens one and reloads
    // tables after a failure.
    if (_inTransaction) {
        work();
        return;
    }
    _inTransaction = true;
    _touched.clear();
    try {
        _db.transaction(work);
    } catch (...) {
        _inTransaction = false;
        // put and remove changed memory while the work ran and memory has no undo, so these tables
        // are taken from the database again.
        for (const QString& table : _touched) reload(table);
        throw;
    }
    _inTransaction = false;
}

void RowStore::reload(const QString& table) {
    const auto found = _tables.find(table);
    if (found == _tables.end()) return;
    // Copied before the erase, which destroys the entry it comes from. An indexed table is loaded
    // again at once to rebuild its index; others wait for their next use. References given out by
    // rows or find end here.
    const QString ownerColumn = found->second.versionOwnerColumn;
    _tables.erase(found);
    if (!ownerColumn.isEmpty()) indexVersions(table, ownerColumn);
}

// The key is a JSON array in the order of keyColumns, so types and borders stay distinct: 1 and
// "1" differ, and so do "a","b" and "ab". An absent column counts as null. Stored row_key values
// depend on this form and on the column order.
QString RowStore::keyOf(const Json& row, const QStringList& keyColumns) {
    Json key = Json::array();
    for (const QString& column : keyColumns) key.push_back(row.value(toStd(column), Json()));
    return QString::fromUtf8(dumpJson(key));
}

namespace {
// The owner and version under which the index keeps a row; false when the row has none.
bool versionPlace(const Json& row, const std::string& ownerColumn, QString& owner, qint64& version) {
    const auto ownerValue = row.find(ownerColumn);
    const auto versionValue = row.find("sync_version");
    if (ownerValue == row.end() || !ownerValue->is_string()) return false;
    if (versionValue == row.end() || !versionValue->is_number_integer()) return false;
    owner = jsonString(*ownerValue);
    version = versionValue->get<qint64>();
    return true;
}
}  // namespace

// Const because reads fill the cache, which is mutable for that reason. Loading another table
// leaves this reference valid, since a std::map does not move its entries.
RowStore::Table& RowStore::loaded(const QString& table) const {
    const auto found = _tables.find(table);
    if (found != _tables.end()) return found->second;
    Table& loaded = _tables[table];
    // Ordering by rowid gives the rows the same positions after a restart as they had before it.
    for (const QVariantList& row : _db.query("SELECT row_key, data FROM rest_rows WHERE tbl = ? ORDER BY rowid", {table})) {
        loaded.indexByKey.insert(row[0].toString(), loaded.rows.size());
        loaded.rows.push_back(parseJson(row[1].toString().toUtf8()));
    }
    return loaded;
}

void RowStore::addToVersionIndex(Table& table, const Json& row, const QString& key) {
    if (table.versionOwnerColumn.isEmpty()) return;
    QString owner;
    qint64 version = 0;
    // A row is either in the map or counted as outside it. emplace keeps the entry already there,
    // so of two rows of one owner with version 5 the second one is counted.
    if (!versionPlace(row, toStd(table.versionOwnerColumn), owner, version) ||
        !table.keysByOwnerVersion[owner].emplace(version, key).second) {
        ++table.rowsOutsideIndex;
    }
}

void RowStore::removeFromVersionIndex(Table& table, const Json& row, const QString& key) {
    if (table.versionOwnerColumn.isEmpty()) return;
    QString owner;
    qint64 version = 0;
    if (versionPlace(row, toStd(table.versionOwnerColumn), owner, version)) {
        auto keys = table.keysByOwnerVersion.find(owner);
        if (keys != table.keysByOwnerVersion.end()) {
            const auto entry = keys->second.find(version);
            // Another row may hold this version. If a and b both have version 5 and a is in the
            // map, removing b must lower the count and leave the entry of a alone.
            if (entry != keys->second.end() && entry->second == key) {
                keys->second.erase(entry);
                return;
            }
        }
    }
    --table.rowsOutsideIndex;
}

void RowStore::indexVersions(const QString& table, const QString& ownerColumn) {
    Table& stored = loaded(table);
    stored.versionOwnerColumn = ownerColumn;
    // Starts from nothing, so calling this again, also with another owner column, counts no row
    // twice.
    stored.keysByOwnerVersion.clear();
    stored.rowsOutsideIndex = 0;
    for (auto it = stored.indexByKey.cbegin(); it != stored.indexByKey.cend(); ++it)
        addToVersionIndex(stored, stored.rows[*it], it.key());
}

const std::map<qint64, QString>* RowStore::versionsOf(const QString& table, const QString& owner) const {
    static const std::map<qint64, QString> none;
    const Table& stored = loaded(table);
    // One unplaced row turns the index off for every owner, because a page read from the map would
    // leave that row out.
    if (stored.versionOwnerColumn.isEmpty() || stored.rowsOutsideIndex != 0) return nullptr;
    const auto keys = stored.keysByOwnerVersion.find(owner);
    // An owner without rows gets an empty map, which is an answer; null would send the caller to a
    // full scan.
    return keys == stored.keysByOwnerVersion.end() ? &none : &keys->second;
}

const Json* RowStore::find(const QString& table, const QString& key) const {
    const Table& stored = loaded(table);
    const auto found = stored.indexByKey.constFind(key);
    return found == stored.indexByKey.constEnd() ? nullptr : &stored.rows[*found];
}

const std::vector<Json>& RowStore::rows(const QString& table) const { return loaded(table).rows; }

void RowStore::put(const QString& table, const Json& row, const QStringList& keyColumns) {
    Table& stored = loaded(table);
    if (_inTransaction) _touched.insert(table);
    const QString key = keyOf(row, keyColumns);
    _db.exec("INSERT INTO rest_rows (tbl, row_key, data) VALUES (?, ?, ?) "
             "ON CONFLICT (tbl, row_key) DO UPDATE SET data = excluded.data",
             {table, key, QString::fromUtf8(dumpJson(row))});
    // A replaced row keeps its place, as the database's row keeps its rowid.
    const auto found = stored.indexByKey.constFind(key);
    if (found != stored.indexByKey.constEnd()) {
        // The old row has to leave the index before it is overwritten, because its owner and
        // version say where its entry lies.
        removeFromVersionIndex(stored, stored.rows[*found], key);
        stored.rows[*found] = row;
    } else {
        stored.indexByKey.insert(key, stored.rows.size());
        stored.rows.push_back(row);
    }
    addToVersionIndex(stored, row, key);
}

void RowStore::remove(const QString& table, const Json& row, const QStringList& keyColumns) {
    Table& stored = loaded(table);
    if (_inTransaction) _touched.insert(table);
    const QString key = keyOf(row, keyColumns);
    _db.exec("DELETE FROM rest_rows WHERE tbl = ? AND row_key = ?", {table, key});
    const auto found = stored.indexByKey.find(key);
    if (found == stored.indexByKey.end()) return;
    const size_t position = *found;
    removeFromVersionIndex(stored, stored.rows[position], key);
    stored.indexByKey.erase(found);
    stored.rows.erase(stored.rows.begin() + qsizetype(position));
    // Rows behind the gap move down by one, and their positions follow: after removing position 1
    // of 0 to 3, entries 2 and 3 become 1 and 2. This makes a removal cost time in proportion to
    // the table.
    for (auto it = stored.indexByKey.begin(); it != stored.indexByKey.end(); ++it) {
        if (*it > position) --*it;
    }
}

qint64 RowStore::nextSyncVersion() {
    // Starts at 1 when there is no counter yet. The increment is an ordinary write, so inside
    // together it belongs to the running transaction.
    _db.exec("INSERT INTO counters (name, value) VALUES ('sync_version', 1) "
             "ON CONFLICT (name) DO UPDATE SET value = value + 1");
    return _db.query("SELECT value FROM counters WHERE name = 'sync_version'").front()[0].toLongLong();
}

}  // namespace quillet::devbackend
