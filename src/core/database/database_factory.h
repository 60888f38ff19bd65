#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace quillet {

class Database;

// How a class opens the shared file: the schema version, the configuration
// step, and the steps that run (in one exclusive transaction) when the stored
// version differs from it.
struct DatabaseOpenOptions {
    int version = 0;
    std::function<void(Database&)> configure;
    std::function<void(Database&, int version)> create;                      // stored version 0
    std::function<void(Database&, int oldVersion, int newVersion)> upgrade;    // may be empty
    std::function<void(Database&, int oldVersion, int newVersion)> downgrade;  // may be empty
};

// Keeps one open connection per file path for the whole process. The first
// caller opens the file with its own options; every later caller gets that
// same connection and its options are ignored. Opening is synchronous on the
// one UI thread, so two opens of one path never interleave.
class DatabaseFactory {
public:
    static DatabaseFactory& instance();

    // Throws DatabaseError; a failed open leaves no entry behind.
    std::shared_ptr<Database> open(const QString& path, const DatabaseOpenOptions& options);
    // Whether this process holds an open connection to the file.
    bool isOpen(const QString& path) const;
    // Forgets every connection (they close when their last holder lets go);
    // tests use it to start again from a closed file.
    void forgetAll();

    // The local database file, "expense_database.db" directly in the
    // application-support folder (created when missing).
    static QString defaultDatabasePath();

private:
    std::map<QString, std::shared_ptr<Database>> _connections;
};

// Loads SQLite once (an in-memory database opened and closed) before anything
// else touches the database. Throws when SQLite cannot open at all.
void initDatabaseFactory();

}  // namespace quillet
