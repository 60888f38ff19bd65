#pragma once

#include <QString>

#include <functional>

namespace quillet {

class Database;

// Brings any file (new, older, or from a newer release) up to the current
// schema. Every create is conditional and every column guarded, so running it
// again changes nothing; each step commits on its own, so an interrupted run
// leaves a usable file that the next start completes.
class SchemaMigration {
public:
    static void run(Database& database);

    // Runs `action` once per file: its name is recorded in `local_migrations`
    // in the same transaction, so a failed action leaves no record and runs
    // again at the next start.
    static void runOnce(Database& database, const QString& name, const std::function<void()>& action);

    // Inserts the default reminder settings as row 1 unless a row 1 exists.
    static void seedNotificationSettings(Database& database);

private:
    static void ensureNewTablesExist(Database& database);
    static void ensureTablesOfOtherAreas(Database& database);
    static void migrateExistingTables(Database& database);
    static void ensureSyncSchema(Database& database);
    static void runDataCleanups(Database& database);
};

}  // namespace quillet
