#pragma once

#include "base/error.h"

#include <QString>

#include <optional>

namespace quillet {

// A database written by a newer version of the application: opening it here
// would rewrite its version, so it is refused and left as it is.
class NewerDatabaseVersionError : public Error {
public:
    NewerDatabaseVersionError(const QString& path, int version);
};

// What the application checks about its database file before it opens it for
// good, and the owner-only mode of the file and its journals.
class LocalDatabaseFile {
public:
    // Throws NewerDatabaseVersionError for a file of a version above
    // `version`. A file that SQLite reports as damaged when opened, or that
    // an earlier run's `checkWholeFile` found damaged, is moved aside (with
    // its -wal and -shm) under a dated name beside it, so that a new file
    // takes its place; returns that name. Other failures (a lock, no
    // permission) reach the caller as they are.
    static std::optional<QString> setAsideIfDamaged(const QString& path, int version);

    // Runs `PRAGMA quick_check` over the whole file on a connection of its
    // own. It reads every page, so start-up runs it after the window is up
    // and off the main thread: a damaged file is marked (a note beside it)
    // and set aside at the next start. Returns the damage found, if any.
    // Safe to call from any thread.
    static std::optional<QString> checkWholeFile(const QString& path);

    // Creates a missing file empty with mode 0600 (SQLite gives its -wal and
    // -shm the mode of the file), and brings an existing one and its journals
    // to 0600.
    static void restrictToOwner(const QString& path);

    // The dated name the last damaged file of this run was moved to, once;
    // start-up tells the user.
    static std::optional<QString> takeSetAsideFile();
};

}  // namespace quillet
