/*
 * Decides whether the database at a path can be used and moves a damaged one out of the way.
 * setAsideIfDamaged has to run before the application opens its own connection: it makes a trial
 * open, then looks for the note an earlier checkWholeFile left, and renames the file if either
 * tells of damage. The verdict of the long check passes to the next run only through that note on
 * disk, while the new name waits in a process-wide slot until takeSetAsideFile collects it.
 */
#include "core/database/local_database_file.h"

#include "base/log.h"
#include "core/database/database.h"
#include "core/database/database_error.h"
#include "platform/clock/clock.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace quillet {

namespace {

constexpr QStringView kTag = u"AppDatabase";
const QString kJournalSuffixes[] = {QStringLiteral("-wal"), QStringLiteral("-shm")};

// One slot for the whole process: a second file set aside overwrites the first name if nobody has
// taken it yet.
std::optional<QString>& setAsideSlot() {
    static std::optional<QString> file;
    return file;
}

// Only these two codes condemn a file. A lock or a missing permission must not, or a sound
// database would be moved away.
bool isDamage(const DatabaseError& error) {
    return error.primaryResultCode() == SQLITE_CORRUPT || error.primaryResultCode() == SQLITE_NOTADB;
}

// Written beside the file by a check that found it damaged; read at the
// next start.
QString damageNotePath(const QString& path) { return path + QStringLiteral(".damage-found"); }

std::optional<QString> damageNoteOf(const QString& path) {
    QFile note(damageNotePath(path));
    if (!note.open(QIODevice::ReadOnly)) return std::nullopt;
    // checkWholeFile writes at most 1000 UTF-16 units, which is at most 3000 bytes of UTF-8, so
    // this limit cuts none of its notes. An empty note still counts as damage.
    const QString reason = QString::fromUtf8(note.read(4096)).trimmed();
    return reason.isEmpty() ? QStringLiteral("quick_check failed") : reason;
}

// The reason the file cannot serve, or none as far as opening it tells.
// Throws the errors that are no damage (busy, no permission).
std::optional<QString> damageOf(const QString& path, int version) {
    try {
        auto database = Database::open(path);
        // The connection the application opens next takes the log as it
        // is: closing this one leaves it, as the last connection's close
        // would otherwise copy it, delete it and make the next open start
        // it again.
        sqlite3_db_config(database->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        const int stored = database->userVersion();
        // The version is judged before the note is read, so a newer file is refused rather than
        // moved. This error is not a DatabaseError, so the catch below does not take it.
        if (stored > version) throw NewerDatabaseVersionError(path, stored);
    } catch (const DatabaseError& error) {
        if (!isDamage(error)) throw;
        return error.message();
    }
    return damageNoteOf(path);
}

void moveAside(const QString& from, const QString& to) {
    if (!QFile::exists(from)) return;
    if (!QFile::rename(from, to)) throw Error(QStringLiteral("Cannot move the damaged database file %1 aside").arg(from));
}

}  // namespace

NewerDatabaseVersionError::NewerDatabaseVersionError(const QString& path, int version)
    : Error(QStringLiteral("The ledger file %1 was written by a newer version of Quillet (database version %2). "
                           "Update Quillet to open it; the file was left unchanged.")
                .arg(path)
                .arg(version)) {}

std::optional<QString> LocalDatabaseFile::setAsideIfDamaged(const QString& path, int version) {
    // SQLite takes a file of zero bytes as a new database, so there is nothing to keep in one.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
        QFile::remove(damageNotePath(path));  // the file it spoke of is gone
        return std::nullopt;
    }
    const std::optional<QString> damage = damageOf(path, version);
    if (!damage) return std::nullopt;
    const QString stamp = Clock::current().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    // Files set aside within the same second get different names: the first clash ends in -2, the
    // next in -3.
    for (int n = 2; QFile::exists(aside); ++n) aside = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    moveAside(path, aside);
    // The journals follow under the new name, where SQLite looks for them; a -wal left behind
    // would lie beside a database it does not belong to.
    for (const QString& suffix : kJournalSuffixes) moveAside(path + suffix, aside + suffix);
    // Left in place, the note would condemn the new file at the next start.
    QFile::remove(damageNotePath(path));
    log::error(kTag, QStringLiteral("The database file was damaged (%1); kept aside as %2, starting on a new file").arg(*damage, aside));
    setAsideSlot() = aside;
    return aside;
}

std::optional<QString> LocalDatabaseFile::checkWholeFile(const QString& path) {
    if (!QFileInfo(path).isFile()) return std::nullopt;
    std::optional<QString> damage;
    try {
        auto database = Database::open(path);
        const QString check = database->queryValue(QStringLiteral("PRAGMA quick_check")).toString();
        if (check != QStringLiteral("ok")) damage = check;
    } catch (const DatabaseError& error) {
        if (!isDamage(error)) throw;
        damage = error.message();
    }
    if (!damage) return std::nullopt;
    QFile note(damageNotePath(path));
    if (note.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        note.write(damage->left(1000).toUtf8());
    }
    return damage;
}

void LocalDatabaseFile::restrictToOwner(const QString& path) {
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFile::exists(path)) {
        QFile created(path);
        // NewOnly fails if the file has appeared since the test; the call below then sets its
        // mode.
        if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) created.close();
    }
    QFile::setPermissions(path, ownerOnly);
    for (const QString& suffix : kJournalSuffixes) {
        if (QFile::exists(path + suffix)) QFile::setPermissions(path + suffix, ownerOnly);
    }
}

std::optional<QString> LocalDatabaseFile::takeSetAsideFile() { return std::exchange(setAsideSlot(), std::nullopt); }

}  // namespace quillet
