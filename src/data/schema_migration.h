#pragma once

#include "data/legacy_data_repairs.h"

#include <QString>

#include <functional>
#include <vector>

namespace quillet {

class Database;

// Brings any file (new, older, or from a newer release) up to the current
// schema. Every create is conditional and every column guarded, so running it
// again changes nothing; each step commits on its own, so an interrupted run
// leaves a usable file that the next start completes, and the level is
// recorded only once every step has committed.
class SchemaMigration {
public:
    // Raised with any change inside a step below; a step added to the list
    // changes the level by itself. Files recorded at another level run
    // every step's guard again.
    static constexpr int kRevision = 2;

    // Every step's guard, unless the file's record (SchemaLevel) says the
    // same steps ran and nobody changed the schema since. The data repairs
    // run either way; on a clean current file they only read.
    static void run(Database& database);
    // The step names and kRevision, as recorded in the file.
    static QString level();

    // Runs `action` once per file: its name is recorded in `local_migrations`
    // in the same transaction, so a failed action leaves no record and runs
    // again at the next start.
    static void runOnce(Database& database, const QString& name, const std::function<void()>& action);

    // Inserts the default reminder settings as row 1 unless a row 1 exists.
    static void seedNotificationSettings(Database& database);

private:
    struct Step {
        const char* name;
        void (*apply)(Database&);
    };
    static const std::vector<Step>& steps();
    static bool hasRun(Database& database, const QString& name);
    static void ensureNewTablesExist(Database& database);
    static void ensureTablesOfOtherAreas(Database& database);
    static void migrateExistingTables(Database& database);
    static void ensureSyncSchema(Database& database);
    static void runDataCleanups(Database& database, LegacyDataRepairs::Schema schema);
};

}  // namespace quillet
