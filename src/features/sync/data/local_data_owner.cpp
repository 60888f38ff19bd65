/*
 * Keeps the id of the account that owns the local personal rows in two places, the `sync_meta` row
 * and a preference, and answers from the first that has one. Reading gets past a failing database
 * by falling back to the preference, while writing lets a database error through to the caller.
 * The push check builds on that read and, with no owner on record, looks for unsent rows in the
 * synced tables.
 */
#include "features/sync/data/local_data_owner.h"

#include "base/log.h"
#include "base/result.h"
#include "core/database/database.h"
#include "features/sync/domain/sync_table.h"

namespace quillet {

namespace {

constexpr QStringView kLocalDataOwnerTag = u"LocalDataOwner";

std::optional<QString> nonEmpty(std::optional<QString> text) {
    if (text && text->isEmpty()) return std::nullopt;
    return text;
}

std::optional<QString> recordedInDatabase(Database& database) {
    if (!database.tableExists(QStringLiteral("sync_meta"))) return std::nullopt;
    const QVariant owner = database.queryValue(QStringLiteral("SELECT sync_user_id FROM sync_meta WHERE id = 1"));
    if (!owner.isValid() || owner.isNull()) return std::nullopt;
    return nonEmpty(owner.toString());
}

// A null owner clears the record. The conflict branch touches `sync_user_id` alone, so whatever
// else the row with id 1 holds survives.
void writeToDatabase(Database& database, const QVariant& owner) {
    if (!database.tableExists(QStringLiteral("sync_meta"))) return;
    database.execute(QStringLiteral("INSERT INTO sync_meta (id, sync_user_id) VALUES (1, ?) "
                                    "ON CONFLICT (id) DO UPDATE SET sync_user_id = excluded.sync_user_id"),
                     {owner});
}

}  // namespace

std::optional<QString> LocalDataOwner::read(const Preferences& preferences, Database* database) {
    if (database) {
        try {
            if (std::optional<QString> owner = recordedInDatabase(*database)) return owner;
        } catch (...) {
            log::warning(kLocalDataOwnerTag, QStringLiteral("Reading the owner from the database failed: ") + describeException(std::current_exception()));
        }
    }
    return nonEmpty(preferences.getString(kKey));
}

// The database goes first: if that write throws, the preference keeps its old value.
void LocalDataOwner::record(Preferences& preferences, Database* database, const QString& userId) {
    if (database) writeToDatabase(*database, userId);
    preferences.setString(kKey, userId);
}

void LocalDataOwner::clear(Preferences& preferences, Database* database) {
    if (database) writeToDatabase(*database, QVariant());
    preferences.remove(kKey);
}

bool LocalDataOwner::belongsTo(const Preferences& preferences, Database* database, const QString& userId) {
    if (const std::optional<QString> owner = read(preferences, database)) return *owner == userId;
    if (!database) return true;
    try {
        return !holdsAccountData(*database);
    } catch (...) {
        log::warning(kLocalDataOwnerTag, QStringLiteral("Checking for unowned rows failed: ") + describeException(std::current_exception()));
        // Unknown counts as owned by someone else, so a failed check holds the rows back.
        return false;
    }
}

bool LocalDataOwner::holdsAccountData(Database& database) {
    for (const SyncTable& table : syncTables()) {
        // A table missing here, or one without `is_dirty`, has no unsent changes to find and would
        // make the query below fail.
        if (!database.tableExists(table.localTable) || !database.columnNames(table.localTable).contains(QStringLiteral("is_dirty"))) continue;
        // The name comes from the fixed list of synced tables.
        if (database.queryValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE is_dirty = 1)").arg(table.localTable)).toInt()) return true;
    }
    return false;
}

}  // namespace quillet
